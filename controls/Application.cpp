#include "Application.h"

#include "Form.h"
#include "IoError.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

namespace kolbrant {

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) : qt_(argc, argv) {
    Application = this;
}

TApplication::~TApplication() {
    delete mainForm_;
    Application = nullptr;
}

void TApplication::AdoptForm(TForm* form) {
    if (!mainForm_) mainForm_ = form;
    form->Create();
    if (form == mainForm_) form->show();
}

int TApplication::Run() {
    return mainForm_ ? qt_.exec() : 0;
}

bool TApplication::CallHandler(const std::function<void()>& handler) {
    if (!handler) return true;
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        ShowException(error);
        return false;
    }
}

QString TApplication::Title() const {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void TApplication::ShowException(const std::exception& error) {
    std::string message = WithFullStop(error.what());
    if (errorBoxHook_) {
        errorBoxHook_(message);
        return;
    }
    // Messages hold raw path bytes; they are decoded for display only.
    QMessageBox box(QMessageBox::Critical, Title(), QFile::decodeName(message.c_str()),
                    QMessageBox::Ok, mainForm_ && mainForm_->isVisible() ? mainForm_ : nullptr);
    box.exec();
}

} // namespace kolbrant
