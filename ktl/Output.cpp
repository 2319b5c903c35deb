/*
 * Sends a command's output to a file or to standard output, which a null file_ stands for: Sink is
 * then empty and Commit does nothing. The TOutput must be flushed before Commit, as it buffers.
 */
#include "Output.h"

#include <filesystem>
#include <system_error>

#include "Failure.h"
#include "Platform.h"

namespace ktl {

TOutputFile::TOutputFile(const std::string& name, const katalog::TCatalogue& reading) {
    if (name == "-") {
        return;
    }
    std::error_code error;
    // With an error code, a failed comparison gives false instead of throwing.
    if (!reading.StandardStream && std::filesystem::equivalent(katalog::PathOf(reading.FileName),
                                                               katalog::PathOf(name), error)) {
        throw TCommandFailure(name + ": is the catalogue being read; it was not written");
    }
    file_ = std::make_unique<katalog::TAtomicFile>(name);
}

TOutputFile::~TOutputFile() = default;

TOutput::TSink TOutputFile::Sink() {
    if (!file_) {
        return {};
    }
    return [this](std::string_view bytes) { file_->Append(bytes); };
}

void TOutputFile::Commit() {
    if (file_) {
        file_->Commit();
    }
}

}  // namespace ktl
