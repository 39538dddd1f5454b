/*
 * Ties the Qt application to the main form and to SIGTERM and SIGINT. Initialize opens a
 * non-blocking pipe, hands its write end to StopScanOnSignals and watches its read end from the
 * message loop. CloseOnSignal then closes the main form and keeps the signal, so Run can exit with
 * 128 plus its number.
 */
#include "Application.h"

#include "Form.h"
#include "IoError.h"
#include "ScanStop.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kolbrant {

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) : qt_(argc, argv) {
    Application = this;
}

TApplication::~TApplication() {
    delete mainForm_;
    Application = nullptr;
    // The notifier goes before the pipe end it watches is closed.
    signalNotifier_.reset();
    for (int end : signalPipe_)
        if (end >= 0) ::close(end);
}

void TApplication::Initialize() {
    // Non-blocking lets the drain loop in CloseOnSignal stop once the pipe is empty instead of
    // waiting.
    if (::pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw IoErrorFromErrno(errno);
    signalNotifier_ = std::make_unique<QSocketNotifier>(signalPipe_[0], QSocketNotifier::Read);
    QObject::connect(signalNotifier_.get(), &QSocketNotifier::activated,
                     [this] { CloseOnSignal(); });
    StopScanOnSignals({SIGTERM, SIGINT}, signalPipe_[1]);
}

// Runs from the message loop, so after any run the signal stopped has ended.
void TApplication::CloseOnSignal() {
    unsigned char signalNumber = 0;
    // Reads every pending byte, so signalNumber ends as the last one read.
    while (::read(signalPipe_[0], &signalNumber, 1) == 1) {
    }
    ClearScanStop();
    // The signal is kept only if the form agreed to close; otherwise Run returns Qt's own code.
    if (mainForm_ && mainForm_->close()) closingSignal_ = signalNumber;
}

void TApplication::AdoptForm(TForm* form) {
    // Only the first form adopted becomes the main one and is shown here.
    if (!mainForm_) mainForm_ = form;
    form->Create();
    if (form == mainForm_) form->show();
}

int TApplication::Run() {
    int code = mainForm_ ? qt_.exec() : 0;
    // SIGINT, number 2, gives 130.
    return closingSignal_ ? 128 + closingSignal_ : code;
}

bool TApplication::CallHandler(const std::function<void()>& handler) {
    if (!handler) return true;
    try {
        handler();
        return true;
    } catch (const EScanInterrupted&) {
        // A run stopped by a signal shows no box: the window is closed next.
        return false;
    } catch (const std::exception& error) {
        ShowException(error);
        return false;
    }
}

QString TApplication::Title() const {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void TApplication::ShowException(const std::exception& error) {
    std::string message = WithFullStop(ErrorMessage(error));
    // A set hook takes the message in place of the box.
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
