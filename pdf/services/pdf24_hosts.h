#pragma once
// Host rules of the web clients (PDF24, the merge API, PNG2PDF, the Sejda editor, the document
// services' result links), over serviceAddressOK (pdfreply.h):
// the user's files go only to the service's own hosts over https (a trusted test host also
// over http), also after a redirect. No state; any thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/http.h"

// The host a site root names and, when that host has three labels or more and is no IP
// address, its parent domain ("tools.example.org" gives it and "example.org").
std::vector<std::string> serviceOwnHosts(std::string_view siteRoot);
// True when text is a bare host name, optionally with ":port" (letters, digits, '.', '-').
bool isPlainHostName(std::string_view text);
// A hook for HttpClient::Redirect: every hop must pass serviceAddressOK; at most 10 hops.
std::function<Status(const HttpRedirect&)> serviceRedirectPolicy(std::vector<std::string> own, std::string service);
