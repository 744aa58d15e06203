#include "core/base/url.h"

#include <gtest/gtest.h>

#include "core/base/endpoints.h"

namespace {

// The trusted test hosts of one test, cleared after it.
struct TrustedHosts {
  explicit TrustedHosts(const char* list) { setEndpointOverrides({{"trusted_hosts", list}}); }
  ~TrustedHosts() { setEndpointOverrides({}); }
};

const char* name(AddressFault f) {
  switch (f) {
    case AddressFault::None: return "None";
    case AddressFault::Malformed: return "Malformed";
    case AddressFault::NotWeb: return "NotWeb";
    case AddressFault::ForeignHost: return "ForeignHost";
    case AddressFault::PlainHttp: return "PlainHttp";
  }
  return "?";
}

}  // namespace

TEST(UrlParts, WhatTheTransportReaches) {
  struct Case {
    const char* url;
    UrlParts want;
  } cases[] = {
      {"HTTPS://Api.Example.COM/x", {"https", "api.example.com", "443", false}},
      {"http://127.0.0.1:8080/x?y#z", {"http", "127.0.0.1", "8080", true}},
      {"https://h:443/", {"https", "h", "443", true}},
      // userinfo is not the host: the request goes to the host after '@'
      {"https://ilovepdf.com@evil.example/x", {"https", "evil.example", "443", false}},
      {"https://[::1]:9/x", {"https", "[::1]", "9", true}},
      {"https://example.com./x", {"https", "example.com.", "443", false}},
      {"not an address", {}},
      {"", {}},
      {"example.com/x", {}},  // no scheme
      {"https://h:99999/", {}},
      {"mystery://h/", {}},
  };
  for (const auto& c : cases) {
    const UrlParts p = urlParts(c.url);
    EXPECT_EQ(p.Scheme, c.want.Scheme) << c.url;
    EXPECT_EQ(p.Host, c.want.Host) << c.url;
    EXPECT_EQ(p.Port, c.want.Port) << c.url;
    EXPECT_EQ(p.PortWritten, c.want.PortWritten) << c.url;
  }
  EXPECT_TRUE(fetchableAddress("http://a/"));
  EXPECT_TRUE(fetchableAddress("HTTPS://a/"));
  EXPECT_FALSE(fetchableAddress("ftp://a/"));
  EXPECT_FALSE(fetchableAddress("javascript:alert(1)"));
  EXPECT_FALSE(fetchableAddress("/relative/path"));
}

TEST(ServiceAddress, HttpsOnOwnHostsOrATrustedTestHost) {
  TrustedHosts trusted(" 127.0.0.1 , [::1],Mock.Test ");
  const std::vector<std::string> own = {"ilovepdf.com", " ", "API.Sejda.com"};
  struct Case {
    const char* url;
    AddressFault service;     // against own
    AddressFault configured;  // the scheme alone
  } cases[] = {
      {"https://ilovepdf.com/v1", AddressFault::None, AddressFault::None},
      {"https://API11.ILOVEPDF.COM:8443/v1", AddressFault::None, AddressFault::None},
      {"https://api.sejda.com/x", AddressFault::None, AddressFault::None},
      {"https://www.api.sejda.com/x", AddressFault::None, AddressFault::None},
      {"https://sejda.com/x", AddressFault::ForeignHost, AddressFault::None},  // the parent is not own
      {"http://api11.ilovepdf.com/v1", AddressFault::PlainHttp, AddressFault::PlainHttp},
      {"https://ilovepdf.com.evil.example/", AddressFault::ForeignHost, AddressFault::None},
      {"https://evilovepdf.com/", AddressFault::ForeignHost, AddressFault::None},
      {"https://ilovepdf.com@evil.example/", AddressFault::ForeignHost, AddressFault::None},
      {"https://evil.example@ilovepdf.com/", AddressFault::None, AddressFault::None},
      {"https://ilovepdf.com./", AddressFault::ForeignHost, AddressFault::None},  // another name
      {"ftp://ilovepdf.com/x", AddressFault::NotWeb, AddressFault::NotWeb},
      {"https:///", AddressFault::Malformed, AddressFault::Malformed},
      {"", AddressFault::Malformed, AddressFault::Malformed},
      // trusted test hosts: exact names in any case, any port, either scheme; never a subdomain
      {"http://127.0.0.1:8080/x", AddressFault::None, AddressFault::None},
      {"https://127.0.0.1/x", AddressFault::None, AddressFault::None},
      {"http://MOCK.test/x", AddressFault::None, AddressFault::None},
      {"http://[::1]:5/x", AddressFault::None, AddressFault::None},
      {"http://a.127.0.0.1/x", AddressFault::ForeignHost, AddressFault::PlainHttp},
      {"http://sub.mock.test/x", AddressFault::ForeignHost, AddressFault::PlainHttp},
      {"http://127.0.0.1./x", AddressFault::ForeignHost, AddressFault::PlainHttp},
      {"http://localhost/x", AddressFault::ForeignHost, AddressFault::PlainHttp},
      {"ftp://127.0.0.1/x", AddressFault::NotWeb, AddressFault::NotWeb},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(name(serviceAddressFault(c.url, own)), name(c.service)) << c.url;
    EXPECT_STREQ(name(configuredAddressFault(c.url)), name(c.configured)) << c.url;
  }
  EXPECT_TRUE(trustedTestHost("mock.TEST"));
  EXPECT_FALSE(trustedTestHost("mock.test."));
}

TEST(ServiceAddress, NoTrustedHostInProduction) {
  TrustedHosts none("");
  EXPECT_EQ(serviceAddressFault("http://127.0.0.1:8080/x", {"ilovepdf.com"}), AddressFault::ForeignHost);
  EXPECT_EQ(configuredAddressFault("http://127.0.0.1:8080/x"), AddressFault::PlainHttp);
  EXPECT_EQ(serviceAddressFault("https://127.0.0.1/x", {}), AddressFault::ForeignHost);
  EXPECT_FALSE(trustedTestHost(""));
}
