#pragma once
// A test program's one Qt application object, made before the first test and destroyed after
// the last one, so that the toolkit's caches are released while the program still runs (the
// leak checker looks at what is left at exit). An application made earlier is left alone.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

namespace halvik::testing {

template <class Application>
class QtTestApplication : public ::testing::Environment {
  public:
    void SetUp() override {
        if (QCoreApplication::instance() == nullptr) {
            app_ = std::make_unique<Application>(argc_, argv_);
        }
    }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[8] = "test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<Application> app_;
};

}  // namespace halvik::testing
