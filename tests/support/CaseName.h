#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test {

// Names each row of a table of cases after its `name` field.
struct CaseName
{
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

} // namespace test
