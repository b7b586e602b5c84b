/*
 * Building and saving share one try block, so a standard exception from either becomes a console
 * line and false; the file is opened only after a completed save.
 */
#include "reports/report_output.h"

#include <exception>

#include "core/console.h"

namespace halvik {

bool write_report(const char* kind, const std::filesystem::path& file, FileOpener& opener,
                  const std::function<void(PdfDocument&)>& build) {
    try {
        PdfDocument doc;
        build(doc);
        doc.save(file);
    } catch (const std::exception& error) {
        console::printf("%s not written: %s", kind, error.what());
        return false;
    }
    console::printf("%s written: %s", kind, file.string().c_str());
    opener.open_file(file);
    return true;
}

}  // namespace halvik
