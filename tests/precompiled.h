#pragma once
// The headers that nearly every test includes, parsed once per build (precompiled) instead of
// once per test file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifndef _WIN32
// Under MinGW it would bring <windows.h> into every test file, the portable ones too.
#include <httplib.h>
#endif
