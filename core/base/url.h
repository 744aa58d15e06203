#pragma once
// Web addresses as the HTTP layer reads them (libcurl's parser, so that a check sees the host a
// request will reach), and the one rule for an address that may carry a service's token, key or
// page values: https on the service's own hosts, or a trusted test host (also over http). Each
// client keeps its own host list and its own wording. No state; any thread.
#include <string>
#include <string_view>
#include <vector>

// The scheme, host and port of an absolute address: scheme and host lower-cased (an IPv6 literal
// keeps its brackets), the port the scheme's default when the address names none; all empty
// when the address does not parse (a scheme libcurl does not know does not parse).
struct UrlParts {
  std::string Scheme;
  std::string Host;
  std::string Port;
  bool PortWritten{false};  // the address names its port
};
UrlParts urlParts(std::string_view url);

// True when url parses as an http or https address with a host.
bool fetchableAddress(std::string_view url);

// True when host equals one of domains or is a subdomain of one (ASCII letter case ignored,
// blank domains skipped). "host." with its trailing dot is another name.
bool hostWithin(std::string_view host, const std::vector<std::string>& domains);

// True when host is one of extraTrustedHosts() (core/base/endpoints.h): the exact name in any
// letter case, never a subdomain of one.
bool trustedTestHost(std::string_view host);

// Why an address may not carry a service's token or page values.
enum class AddressFault {
  None,         // it may
  Malformed,    // it does not parse, or has no host
  NotWeb,       // its scheme is neither http nor https
  ForeignHost,  // its host is not one of the service's own
  PlainHttp,    // http on one of the service's own hosts
};

// The rule: an http or https address with a host; on a trusted test host either scheme passes;
// any other host must be within ownDomains, over https. Ports do not count.
AddressFault serviceAddressFault(std::string_view url, const std::vector<std::string>& ownDomains);
// The rule for a service's configured address, whose host is the service's own by being set:
// only the scheme counts (https, or either on a trusted test host).
AddressFault configuredAddressFault(std::string_view url);
