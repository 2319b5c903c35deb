// The catalogues of the shared fixtures (fixtures/*.json): a type as a JSON
// object of dump's field names, as page_test.py reads them too.
#pragma once

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "PanelType.h"
#include "Record.h"

namespace katalog::testing {

inline TPanelType TypeOfJson(const nlohmann::json& record) {
    TPanelType type;
    for (const TFieldBinding& binding : RecordFields) {
        const nlohmann::json& value = record.at(binding.Layout.FieldName);
        if (binding.Text != nullptr) {
            type.*binding.Text = value.get<std::string>();
        } else {
            type.*binding.Integer = value.get<std::int32_t>();
        }
    }
    return type;
}

// A fixture's file: as built in, or as the environment names it (the
// Windows stage gives Windows paths).
inline std::string FixtureFile(const char* variable, const char* builtIn) {
    const char* given = std::getenv(variable);
    return given != nullptr && *given != '\0' ? given : builtIn;
}

}  // namespace katalog::testing
