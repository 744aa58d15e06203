#pragma once
// A test CA and a server certificate for 127.0.0.1 and localhost signed by it, made with
// OpenSSL into a folder (native build only).
#include <string>

struct TestCertificates {
  std::string caFile;    // PEM certificate of the CA
  std::string certFile;  // PEM certificate of the server
  std::string keyFile;   // PEM private key of the server
};

// Throws std::runtime_error when OpenSSL fails (a broken test machine).
TestCertificates makeTestCertificates(const std::string& folder);
