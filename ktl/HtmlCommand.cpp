// html: the catalogue as one web page that works in any browser, from disk
// or from any web server: the window's choices, list and sheet, the data,
// the style and the script all in the page, and nothing fetched.
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "Output.h"
#include "PageData.h"
#include "PageMarkup.h"

namespace ktl {
namespace {

void Html(const katalog::TCatalogue& catalogue, const std::string& outName,
          TPageLanguage language) {
    // A page written whole, or not at all, as a catalogue is; never over
    // the catalogue it shows.
    TOutputFile file(outName, catalogue);
    TPageData data(catalogue);
    TOutput output(file.Sink());
    output.Write(PageBeforeData(language));
    data.Write(output);
    output.Write(PageAfterData(language));
    output.Flush();
    file.Commit();
}

}  // namespace

void AddHtmlCommand(CLI::App& app, TCommandContext& context) {
    TCommand command(
        app, "html",
        "Write the catalogue as one web page that works in any browser, with nothing else");
    command.File(context);
    auto outName = std::make_shared<std::string>("-");
    command.Text("-o,--output", *outName, "The page to write (default: standard output)")
        .TypeName("FILE");
    auto language = std::make_shared<std::string>("en");
    command.Text("--lang", *language, "The language of the page's own texts: en or sk")
        .OneOf({"en", "sk"})
        .ShowDefault();
    command.Runs([&context, outName, language] {
        Html(context.Catalogue, *outName,
             *language == "sk" ? TPageLanguage::Slovak : TPageLanguage::English);
    });
}

}  // namespace ktl
