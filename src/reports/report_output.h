#pragma once
// Writing one report: build the document, save it, open it. A failure on the way leaves no file
// and a console line; the caller tells the user. Reports are never retried.

#include <filesystem>
#include <functional>

#include "reports/file_opener.h"
#include "reports/pdf_document.h"

namespace halvik {

// Runs `build` on a new document, saves it as `file` and opens it. Returns whether the report
// was written; otherwise prints "<kind> not written: <reason>" (a partial file is removed by the
// save).
bool write_report(const char* kind, const std::filesystem::path& file, FileOpener& opener,
                  const std::function<void(PdfDocument&)>& build);

}  // namespace halvik
