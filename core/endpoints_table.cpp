#include "core/endpoints.h"

// One row per setting. Services whose public host is known get it; values that only the maker
// can issue (tokens, keys, its own addresses) are empty until configured.
const std::vector<EndpointRow>& endpointTable() {
  static const std::vector<EndpointRow> rows = {
      {"trusted_hosts", ""},
  };
  return rows;
}
