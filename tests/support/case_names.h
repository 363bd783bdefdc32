#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// Names for the cases of a parameterized test, so that the output and a
// failure say which case ran:
//
//   INSTANTIATE_TEST_SUITE_P(Hosts, PreviewTest, ::testing::ValuesIn(kCases), test::NamedByName());
//
// runs "Hosts/PreviewTest.Paints/NoLibrary" for the case named "no library".
namespace corvimo::test {

// A description made a test name: its words capitalized and joined, every
// character a test name cannot hold left out ("data the library can't
// reach" becomes "DataTheLibraryCantReach"). A description with no letter
// or digit gives "Case".
std::string CaseName(std::string_view description);

// Names each case by its `name` member.
struct NamedByName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.name);
  }
};

}  // namespace corvimo::test
