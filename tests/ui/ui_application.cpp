// The one QApplication of the UI tests, made before the first test and destroyed after the
// last one, so that the toolkit's caches are released while the program still runs (the
// leak checker looks at what is left at exit). ensure_qapplication() finds this instance.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class UiApplication : public ::testing::Environment {
  public:
    void SetUp() override {
        if (QCoreApplication::instance() == nullptr) {
            app_ = std::make_unique<QApplication>(argc_, argv_);
        }
    }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[8] = "test_ui";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new UiApplication);

}  // namespace
