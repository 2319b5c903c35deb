// The catalogues of the shared fixtures (fixtures/*.json): a type as a JSON
// object of dump's field names, as page_test.py reads them too.
#pragma once

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "Catalogue.h"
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

inline std::vector<TPanelType> TypesOfJson(const nlohmann::json& records) {
    std::vector<TPanelType> types;
    for (const nlohmann::json& record : records) {
        types.push_back(TypeOfJson(record));
    }
    return types;
}

#ifdef TABLE_CASES
// The table's shared cases (fixtures/table-cases.json): its "types" are the
// catalogue the cases are of.
inline nlohmann::json TableCases() {
    const std::string file = FixtureFile("KATALOG_TABLE_CASES", TABLE_CASES);
    std::ifstream in(PathOf(file));
    if (!in) {
        throw std::runtime_error("no table cases at " + file);
    }
    return nlohmann::json::parse(in);
}
#endif

#ifdef MESSAGE_CASES
// The message's shared cases (fixtures/message-cases.json).
inline nlohmann::json MessageCases() {
    const std::string file = FixtureFile("KATALOG_MESSAGE_CASES", MESSAGE_CASES);
    std::ifstream in(PathOf(file));
    if (!in) {
        throw std::runtime_error("no message cases at " + file);
    }
    return nlohmann::json::parse(in);
}
#endif

}  // namespace katalog::testing
