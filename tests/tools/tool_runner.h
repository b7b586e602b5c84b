// Runs the built halvik-tool as a separate program and captures what it prints and how it ends.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace halvik::testing {

struct ToolRun {
    int exit_code = -1;  // -1 also when the tool crashed or could not be run
    std::string out;
    std::string err;
};

struct ToolRunOptions {
    QString working_dir;               // empty: the test program's own
    std::optional<std::string> input;  // written to standard input, which is then closed
    int timeout_ms = 30000;
};

// The build directory comes from HALVIK_BUILD_DIR; without it, the one this test program was
// built in (<build>/tests/test_tools).
inline QString halvik_tool_path() {
    std::filesystem::path build;
    if (const char* dir = std::getenv("HALVIK_BUILD_DIR"); dir && *dir) {
        build = dir;
    } else {
        build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    }
    return QString::fromStdString((build / "tools" / "halvik-tool" / "halvik-tool").string());
}

inline ToolRun run_halvik_tool(const QStringList& args, const ToolRunOptions& options = {}) {
    QProcess p;
    if (!options.working_dir.isEmpty()) p.setWorkingDirectory(options.working_dir);
    p.start(halvik_tool_path(), args);
    if (options.input) {
        p.write(options.input->data(), static_cast<qint64>(options.input->size()));
        p.closeWriteChannel();
    }
    ToolRun r;
    if (!p.waitForStarted(10000) || !p.waitForFinished(options.timeout_ms)) {
        ADD_FAILURE() << "cannot run " << halvik_tool_path().toStdString();
        return r;
    }
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

}  // namespace halvik::testing
