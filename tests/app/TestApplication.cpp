#include "common/application/KespApplication.h"
#include "support/QtTestEnvironment.h"

// Every test of this folder runs inside the editor's own application object.
std::unique_ptr<QApplication> zdtest::CreateGuiApplication(int& argc, char** argv)
{
    return std::make_unique<kesp::ui::common::KespApplication>(argc, argv);
}
