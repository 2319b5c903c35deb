// preview: one type drawn to scale with a message, as SVG, or what the
// message has room for, as JSON.
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "CommandLine.h"
#include "Commands.h"
#include "Failure.h"
#include "MessageDrawing.h"
#include "MessageFonts.h"
#include "Output.h"
#include "TypeNames.h"
#include "TypeTable.h"
#include "Utf8.h"

namespace ktl {
namespace {

// What the command line gave, with defaults that Preview can tell from a real choice.
struct TPreviewOptions {
    std::string Name;
    // Unset means the type's name is drawn; a text given as empty stays an empty message.
    std::optional<std::string> Text;
    // 0 stands for no height asked for, which leaves the choice of font to the layout.
    std::int32_t FontHeight = 0;
    // Empty stands for the first of the type's colours.
    std::string Color;
    std::string Output = "-";
    bool Json = false;
};

// Serves both the help and the refusal of a wrong height, so the two list the same fonts.
std::string HeightsText() {
    std::string heights;
    for (const katalog::TBitmapFont& font : katalog::MessageFonts()) {
        heights += (heights.empty() ? "" : ", ") + std::to_string(font.Height());
    }
    return heights;
}

std::string ColorsText(const std::vector<katalog::TLedColor>& colors) {
    std::string names;
    for (const katalog::TLedColor color : colors) {
        names += (names.empty() ? "" : ", ") + std::string(katalog::ColorName(color));
    }
    return names;
}

// The colours come from the type's name, so this can run only once the type is found. That list
// must hold at least one colour, as the default is its front.
katalog::TLedColor ChosenColor(const TPreviewOptions& options, const katalog::TPanelType& type) {
    const std::vector<katalog::TLedColor> colors = katalog::ColorsOfName(type.Name);
    if (options.Color.empty()) {
        return colors.front();
    }
    const std::optional<katalog::TLedColor> color = katalog::ColorNamed(options.Color);
    // A name that is no colour at all and a colour the type lacks get the same refusal. The return
    // below reads the colour unchecked, so it relies on Refuse not coming back.
    if (!color || std::find(colors.begin(), colors.end(), *color) == colors.end()) {
        TCommand::Refuse("--color", options.Color + " is not a colour of " + type.Name + " (" +
                                        ColorsText(colors) + ")");
    }
    return *color;
}

// At least four digits, more where needed: 0x41 gives U+0041 and 0x1F600 gives U+1F600. Eight
// digits, the longest case, take 11 of the 16 chars with the prefix and the closing null.
std::string CodeOf(char32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

void PrintJson(const katalog::TPanelType& type, const katalog::TMessageLayout& layout,
               katalog::TLedColor color) {
    // Made an array from the start, so a message with no such character prints [] and not null.
    nlohmann::ordered_json unsupported = nlohmann::ordered_json::array();
    for (const char32_t code : layout.Unsupported) {
        unsupported.push_back(CodeOf(code));
    }
    // An empty optional becomes null, so the member is there either way.
    const auto optional = [](const auto& value) {
        return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
    };
    // The ordered kind of JSON keeps the members as listed here. A pair that starts with a string
    // is read as a name and its value, while the two numbers of "points" become an array.
    const nlohmann::ordered_json document{
        {"name", type.Name},
        {"points", {layout.X, layout.Y}},
        {"color", katalog::ColorName(color)},
        {"colors", ColorsText(katalog::ColorsOfName(type.Name))},
        {"fontHeight", layout.FontHeight},
        {"charactersPerLine", layout.CharactersPerLine},
        {"lines", layout.Lines},
        {"countingCharactersPerLine", layout.CountingCharactersPerLine},
        {"countingLines", layout.CountingLines},
        {"letterHeight", optional(layout.LetterHeight)},
        {"readingDistance", optional(layout.ReadingDistance)},
        {"readingRule", katalog::ReadingRule},
        {"shown", layout.MessageLines},
        {"problems", layout.Problems},
        {"unsupported", unsupported},
        {"description", katalog::MessageDescription(type, layout, color)},
        {"rows", katalog::LitRows(layout)}};
    // The whole text is made before any of it is printed, so a string that is not valid UTF-8, on
    // which dump throws, leaves no half document behind.
    std::cout << document.dump(2) << '\n';
}

void Preview(const katalog::TCatalogue& catalogue, const TPreviewOptions& options,
             int& exitStatus) {
    // Checked before the catalogue's types are read, as a wrong height needs no type to be
    // refused.
    if (options.FontHeight != 0 && !katalog::MessageFontOfHeight(options.FontHeight)) {
        TCommand::Refuse("--font-height", "no font is " + std::to_string(options.FontHeight) +
                                              " points high (" + HeightsText() + ")");
    }
    const katalog::TTypeTable table(catalogue, katalog::TTypeTable::TParts::Stored());
    const std::optional<std::size_t> record = FindNamedType(table, options.Name);
    // Without a type there is nothing to draw: only the exit status is set, and the output file is
    // not opened.
    if (!record) {
        exitStatus = ExitFindings;
        return;
    }
    const katalog::TPanelType type = table.Type(*record);
    const katalog::TLedColor color = ChosenColor(options, type);
    const katalog::TMessageLayout layout = katalog::LayOutMessage(
        type, options.Text.value_or(type.Name),
        options.FontHeight == 0 ? std::nullopt : std::optional<int>(options.FontHeight));
    // Nothing cut or boxed unsaid.
    for (const std::string& problem : layout.Problems) {
        // Problems go to standard error, so standard output holds the drawing or the JSON alone.
        // They leave the exit status as it was: a message that had to be cut still counts as
        // drawn.
        std::cerr << "ktl: preview: " << type.Name << ": " << problem << '\n';
    }
    for (const char32_t code : layout.Unsupported) {
        // Shown both as itself and by its code, since a terminal may be unable to display it.
        std::string character;
        katalog::AppendUtf8(character, code);
        std::cerr << "ktl: preview: " << character << " (" << CodeOf(code)
                  << ") is in no font: drawn as a box\n";
    }
    // Returns before the output file is made, so with --json the name given to --output is not
    // used.
    if (options.Json) {
        PrintJson(type, layout, color);
        return;
    }
    // Declared before the output that writes into its sink, so it outlives it. Flush has to come
    // before Commit, to hand over what is still buffered; if writing throws, Commit is not
    // reached.
    TOutputFile file(options.Output, catalogue);
    TOutput output(file.Sink());
    output.Write(katalog::MessageSvg({{type, layout, color}}));
    output.Flush();
    file.Commit();
}

}  // namespace

// Declares the command and its options; the values arrive later, when the line is parsed. The
// options are therefore shared with the callbacks, which outlast this call, while the context is
// held by reference and must live until the command has run.
void AddPreviewCommand(CLI::App& app, TCommandContext& context) {
    TCommand command(app, "preview",
                     "Draw a type to scale with a message on its points, as SVG (1 unit a mm)");
    command.File(context);
    auto options = std::make_shared<TPreviewOptions>();
    command
        .Text("NAME", options->Name,
              "Type name: as stored, or the one that matches with letter case ignored")
        .Required();
    command.Taking(
        "--text",
        [options](const std::string& text) {
            // "\n" as typed in a shell's quotes breaks the line too.
            std::string message;
            for (std::size_t index = 0; index < text.size(); ++index) {
                // A backslash followed by n becomes one line break, so a\nb typed as four
                // characters gives three. A backslash at the very end or before another letter is
                // kept. A second backslash in front does not prevent the break.
                const bool escape =
                    text[index] == '\\' && index + 1 < text.size() && text[index + 1] == 'n';
                message += escape ? '\n' : text[index];
                // Steps over the n, which the break has already taken in.
                index += escape ? 1 : 0;
            }
            options->Text = message;
        },
        "The message, its lines apart by a line break or \\n (default: the type's name)");
    command.Integer("--font-height", options->FontHeight,
                    "The font's height in points (" + HeightsText() +
                        "; default: the tallest in which every line fits)");
    command.Text("--color", options->Color,
                 "The message's colour, one the type lights in: red; red, green, amber; or "
                 "red, green, blue, yellow, cyan, magenta, white (default: the first)");
    command.Text("-o,--output", options->Output, "The SVG to write (default: standard output)")
        .TypeName("FILE");
    command.Flag("--json", options->Json,
                 "Print what the message has room for as JSON, instead of the drawing");
    command.Footer(
        "The message is laid out in the tallest font in which every line fits, each line\n"
        "centred; where none fits, in the lowest, a line too long cut at its last whole\n"
        "character and that said on standard error, as is a character no font has, which\n"
        "is drawn as a box.\n"
        "Characters per line are counted in \"W\". The letters' height is the font's\n"
        "height by the points' distance; they read from about 0.35 m for each mm of it,\n"
        "the sign makers' rule of thumb (30 ft an inch).");
    // Preview sees the options as they are after parsing, and reports a type not found through the
    // context's exit status.
    command.Runs([options, &context] { Preview(context.Catalogue, *options, context.ExitStatus); });
}

}  // namespace ktl
