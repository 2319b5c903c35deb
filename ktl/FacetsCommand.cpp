// facets: how many types each of the window's choices lists alone, so that
// a choice that would show "(none)" stands out.
#include <iostream>
#include <nlohmann/json.hpp>

#include "Choices.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Escapes.h"
#include "Queries.h"
#include "TypeTable.h"
#include "WhereExpressions.h"

namespace ktl {
namespace {

// Group points at a string literal, so it needs no owner; Item is an owned copy, since the points
// are turned into text on the spot.
struct TFacet {
    const char* Group;
    std::string Item;
    std::size_t Count;
};

// Counts and choices are matched by position alone: counts.Color[2] belongs to ColorChoices[2], so
// both must keep the same order and length. A choice with a count of 0 still gets its row.
std::vector<TFacet> Facets(const katalog::TCatalogue& catalogue) {
    const katalog::TFacetCounts counts = katalog::CountFacets(catalogue);
    std::vector<TFacet> facets;
    for (std::size_t index = 0; index < katalog::ColorChoices.size(); ++index) {
        facets.push_back(
            {"Color", std::string(katalog::ColorChoices[index].Item), counts.Color[index]});
    }
    for (std::size_t index = 0; index < katalog::XPointsChoices.size(); ++index) {
        facets.push_back(
            {"X Points", std::to_string(katalog::XPointsChoices[index]), counts.XPoints[index]});
    }
    for (std::size_t index = 0; index < katalog::YPointsChoices.size(); ++index) {
        facets.push_back(
            {"Y Points", std::to_string(katalog::YPointsChoices[index]), counts.YPoints[index]});
    }
    return facets;
}

// The table is built for the one column asked for; the flag beside it is true just for column 0,
// the name.
void PrintValueCounts(const katalog::TCatalogue& catalogue, std::size_t column, bool json) {
    const katalog::TTypeTable table(catalogue,
                                    katalog::TTypeTable::TParts::Of({column}, column == 0));
    const std::vector<katalog::TValueCount> counts = table.ValueCounts(column);
    if (!json) {
        for (const katalog::TValueCount& value : counts) {
            // Escaping keeps a value to one field of one line: a tab within it prints as \t, so
            // the real tab is the separator.
            std::cout << Escaped(value.Value) << '\t' << value.Count << '\n';
        }
        return;
    }
    // Starts as an array, so that no values print as [] rather than null.
    nlohmann::ordered_json document = nlohmann::ordered_json::array();
    for (const katalog::TValueCount& value : counts) {
        document.push_back({{"value", value.Value}, {"count", value.Count}});
    }
    // A strict dump throws on bytes that are not UTF-8; replace puts U+FFFD for them, so such
    // values are not exact here.
    std::cout << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace

void AddFacetsCommand(CLI::App& app, TCommandContext& context) {
    TCommand command(app, "facets",
                     "Count the types each colour, X and Y choice of the window lists alone");
    command.File(context);
    // Parsing happens after this function has returned, so the options live on the heap, kept by
    // the lambda given to Runs; context is held by reference and must outlive it.
    auto json = std::make_shared<bool>(false);
    auto field = std::make_shared<std::optional<std::string>>();
    command.Flag("--json", *json, "Print JSON instead of tab-separated lines");
    command
        .Taking(
            "--field", [field](const std::string& given) { *field = given; },
            "Instead: how many types show each value of this field (one of dump's, or "
            "Environment or BasicColor), the values in natural order")
        .TypeName("FIELD");
    command.Runs([json, field, &context] {
        // Tests whether --field was given, not its text: an empty one still goes to ColumnNamed.
        if (*field) {
            PrintValueCounts(context.Catalogue, ColumnNamed("--field", **field), *json);
            return;
        }
        const std::vector<TFacet> facets = Facets(context.Catalogue);
        if (!*json) {
            for (const TFacet& facet : facets) {
                std::cout << facet.Group << '\t' << facet.Item << '\t' << facet.Count << '\n';
            }
            return;
        }
        nlohmann::ordered_json document = nlohmann::ordered_json::array();
        for (const TFacet& facet : facets) {
            document.push_back(
                {{"group", facet.Group}, {"item", facet.Item}, {"count", facet.Count}});
        }
        std::cout << document.dump(2) << '\n';
    });
}

}  // namespace ktl
