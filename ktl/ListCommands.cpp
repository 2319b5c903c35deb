// list and search: names in file order, a line each, NUL-separated or as
// a JSON array.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "Choices.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Escapes.h"
#include "Letters.h"
#include "Output.h"
#include "Queries.h"
#include "TableQuery.h"
#include "TypeTable.h"
#include "WhereExpressions.h"

namespace ktl {
namespace {

enum class TNameFormat { Lines, Null, Json };

struct TNameOptions {
    bool Null = false;
    bool Json = false;
    TNameFormat Format() const {
        return Json ? TNameFormat::Json : Null ? TNameFormat::Null : TNameFormat::Lines;
    }
};

// Each name made on the thread that found it and written in file order,
// or in the order a sorted listing gives; the names before a failure are
// written too. A line is always one name: its control characters are shown
// as escapes. NUL-separated and JSON names are exact.
class TNameOutput : public katalog::TNameSink {
public:
    explicit TNameOutput(TNameFormat format) : format_(format) {}

    // The names of the table's records, in the order given.
    void WriteAll(const katalog::TTypeTable& table, const std::vector<std::uint32_t>& records) {
        std::string text;
        for (const std::uint32_t record : records) {
            Append(text, table.Name(record));
            if (text.size() >= (1u << 16)) {
                Write(text);
                text.clear();
            }
        }
        Write(text);
    }

    // Once every name is in: the end of the JSON array.
    void Finish() {
        if (format_ == TNameFormat::Json) {
            output_.Write(any_ ? "\n]\n" : "[]\n");
        }
    }

    std::unique_ptr<katalog::TNameBlock> NewBlock() override {
        return std::make_unique<TBlock>(*this);
    }

private:
    class TBlock : public katalog::TNameBlock {
    public:
        explicit TBlock(TNameOutput& output) : output_(output) {}
        void Add(std::string_view name, std::size_t) override { output_.Append(text_, name); }
        bool Deliver(std::size_t) override {
            output_.Write(text_);
            text_.clear();
            return true;
        }

    private:
        TNameOutput& output_;
        std::string text_;
    };

    // One name as the format writes it, after those in text.
    void Append(std::string& text, std::string_view name) const {
        switch (format_) {
            case TNameFormat::Lines:
                AppendEscaped(text, name);
                text += '\n';
                break;
            case TNameFormat::Null:
                // Exact, but for a NUL within the name, which would end
                // it: that one as \x00, so that each entry is one name.
                for (std::size_t at = name.find('\0'); at != std::string_view::npos;
                     at = name.find('\0')) {
                    text += name.substr(0, at);
                    text += "\\x00";
                    name.remove_prefix(at + 1);
                }
                text += name;
                text += '\0';
                break;
            case TNameFormat::Json:
                // Each after a separator; the first one's is cut off as it is written.
                text += ",\n  ";
                text += nlohmann::json(name).dump();
                break;
        }
    }

    void Write(std::string_view text) {
        if (format_ == TNameFormat::Json && !any_ && !text.empty()) {
            output_.Write("[");
            text.remove_prefix(1);
        }
        any_ = any_ || !text.empty();
        output_.Write(text);
    }

    TNameFormat format_;
    TOutput output_;
    bool any_ = false;
};

struct TTableOptions {
    std::vector<std::string> Where;
    std::optional<std::string> Sort;
    bool Descending = false;
};

// What of the catalogue a sorted search reads: its names, the columns it
// filters and the one it sorts on, and the points the criteria ask for.
katalog::TTypeTable::TParts PartsFor(const katalog::TTableFilter& filter,
                                     const katalog::TTableSort& sort) {
    katalog::TTypeTable::TParts parts = katalog::TTypeTable::TParts::Of({0}, sort.Column == 0);
    parts.Columns.set(sort.Column);
    for (std::size_t column = 1; column < katalog::TableColumnCount; ++column) {
        if (!filter.Columns[column].Empty()) {
            parts.Columns.set(column);
        }
    }
    if (filter.Criteria.XPointsFilter != 0) {
        parts.Columns.set(katalog::PropertyOf("XPoints"));
    }
    if (filter.Criteria.YPointsFilter != 0) {
        parts.Columns.set(katalog::PropertyOf("YPoints"));
    }
    return parts;
}

void AddNameOptions(TCommand& command, TNameOptions& options) {
    command.Flag("-0,--null", options.Null,
                 "End each name with a NUL byte instead of a line end, exactly as stored "
                 "(a NUL within a name as \\x00)");
    command.Flag("--json", options.Json, "Print a JSON array of the names");
}

}  // namespace

void AddListCommand(CLI::App& app, TCommandContext& context) {
    TCommand command(app, "list", "Print every type name, in file order");
    command.File(context);
    auto options = std::make_shared<TNameOptions>();
    AddNameOptions(command, *options);
    command.Runs([&context, options] {
        TNameOutput names(options->Format());
        katalog::LoadAllTypes(context.Catalogue, names);
        names.Finish();
    });
}

void AddSearchCommand(CLI::App& app, TCommandContext& context) {
    TCommand command(
        app, "search",
        "Print the names meeting every given criterion, in file order or as --sort orders them");
    command.File(context);
    auto criteria = std::make_shared<katalog::SearchCriteria>();
    // The window's colour choices in any letter case; any other text as it is.
    command
        .Text("--color-code", criteria->ColorCode,
              "Text the name must contain (R, C, F, FH in any letter case)")
        .Transform([](std::string code) {
            for (const auto& choice : katalog::ColorChoices) {
                if (katalog::EqualIgnoringAsciiCase(code, choice.ColorCode)) {
                    return std::string(choice.ColorCode);
                }
            }
            return code;
        });
    // In any letter case, taken as the catalogue's HIGH or LOW.
    command.Text("--brightness", criteria->Brightness, "Brightness class")
        .OneOf({"HIGH", "LOW"}, true);
    command.Integer("--x-points", criteria->XPointsFilter, "Points across");
    command.Integer("--y-points", criteria->YPointsFilter, "Points down");
    auto table = std::make_shared<TTableOptions>();
    command
        .Texts("--where", table->Where,
               "FIELD OP VALUE: a field of dump's, or Environment or BasicColor, "
               "letter case ignored; OP one of =, !=, <, <=, >, >= (numbers only) "
               "and ~ (contains); texts compare with letter case ignored. Repeatable")
        .TypeName("EXPR");
    const TOption sort =
        command
            .Taking(
                "--sort", [table](const std::string& field) { table->Sort = field; },
                "Order by this field: numbers numerically, texts naturally, ties in file order")
            .TypeName("FIELD");
    command.Flag("--descending", table->Descending, "With --sort: the other way round").Needs(sort);
    auto options = std::make_shared<TNameOptions>();
    AddNameOptions(command, *options);
    command.Runs([criteria, table, &context, options] {
        TNameOutput names(options->Format());
        katalog::TTableFilter filter = FilterOfExpressions(table->Where);
        filter.Criteria = *criteria;
        if (!table->Sort && table->Where.empty()) {
            katalog::SearchTypes(context.Catalogue, *criteria, names);
        } else if (!table->Sort) {
            // One pass over the file: nothing to hold.
            katalog::SearchTable(context.Catalogue, filter, names);
        } else {
            const katalog::TTableSort order{ColumnNamed("--sort", *table->Sort), table->Descending};
            const katalog::TTypeTable types(context.Catalogue, PartsFor(filter, order));
            names.WriteAll(types, types.List(filter, order).Records);
        }
        names.Finish();
    });
}

}  // namespace ktl
