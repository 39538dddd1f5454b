#include "Application.h"

#include "Accessible.h"
#include "ControlErrors.h"
#include "Form.h"
#include "IoError.h"
#include "ScanStop.h"
#include "StdControls.h"

#include <QAccessible>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDirIterator>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace kolbrant {

TApplication* Application = nullptr;

// Swallows user input while the events that are already queued are handled.
// A window opened meanwhile with a message loop of its own (the error box of
// a close that failed) gets its input as usual; while a handler holds the
// window, so does the button that stops it (TakeWhileHolding).
class TApplication::TInputDropper : public QObject {
public:
    explicit TInputDropper(const TApplication& application) : application_(application) {}

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (QThread::currentThread()->loopLevel() > loopLevel_) return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken, so that no shortcut acts on it; the key press that
            // follows is dropped below, or stops the run.
            event->accept();
            return true;
        case QEvent::KeyPress:
            if (TButton* stop = StopButton();
                stop && TakesStopKey(*static_cast<QKeyEvent*>(event), *stop))
                stop->click();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (TButton* stop = StopButton(); stop && Targets(target, *event, *stop)) return false;
            return true;
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease: return true;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // Turned down: the drag's source is told that nothing was taken.
            static_cast<QDropEvent*>(event)->ignore();
            return true;
        default: return false;
        }
    }

private:
    // The button that stops the handler holding the window, if it takes input now.
    TButton* StopButton() const {
        TButton* stop = application_.stopButton_;
        return application_.Holding() && stop && stop->isEnabled() && stop->isVisible() ? stop
                                                                                        : nullptr;
    }

    // Esc, or the button's own Alt key.
    static bool TakesStopKey(const QKeyEvent& key, const TButton& stop) {
        if (key.isAutoRepeat()) return false;
        if (key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier) return true;
        return QKeySequence(key.keyCombination()) == QKeySequence::mnemonic(stop.text());
    }

    // A mouse event for the button: to it, or to its window where it stands.
    static bool Targets(QObject* target, const QEvent& event, const TButton& stop) {
        if (target == &stop) return true;
        if (target != static_cast<QObject*>(stop.window()->windowHandle())) return false;
        QPoint at = static_cast<const QMouseEvent&>(event).position().toPoint();
        return stop.rect().contains(stop.mapFrom(stop.window(), at));
    }

    const TApplication& application_;
    int loopLevel_ = QThread::currentThread()->loopLevel();
};

TApplication::TApplication(int& argc, char** argv) : qt_(argc, argv) {
    Application = this;
    // The icon in every size drawn, for the title bar, the task bar and the
    // error box; the desktop entry's name ties the window to the menu's entry.
    QIcon icon;
    for (QDirIterator sizes(":/icons", {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
         sizes.hasNext();)
        icon.addFile(sizes.next());
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("cz.vemarik.kolbrant"));
    QAccessible::installFactory(AccessibleControl);
    if (qtTexts_.load(QLocale(QLocale::Czech), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts_);
}

TApplication::~TApplication() {
    delete mainForm_;
    Application = nullptr;
    signalNotifier_.reset();
    for (int end : signalPipe_)
        if (end >= 0) ::close(end);
}

void TApplication::Initialize() {
    if (::pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw IoErrorFromErrno(errno);
    signalNotifier_ = std::make_unique<QSocketNotifier>(signalPipe_[0], QSocketNotifier::Read);
    QObject::connect(signalNotifier_.get(), &QSocketNotifier::activated,
                     [this] { CloseOnSignal(); });
    StopScanOnSignals({SIGTERM, SIGINT, SIGHUP}, signalPipe_[1]);
}

// Runs from a message loop, so after any run the signal stopped has ended:
// the main one, or a box's (the start-up's error box among them), which is
// ended too, so that the program ends as it was asked to.
void TApplication::CloseOnSignal() {
    unsigned char signalNumber = 0;
    while (::read(signalPipe_[0], &signalNumber, 1) == 1) {
    }
    ClearScanStop();
    if (!mainForm_ || !mainForm_->close()) return;
    closingSignal_ = signalNumber;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QDialog*>(window); box && box->isVisible()) box->reject();
}

// A main window closed by a signal while it was created is not shown.
void TApplication::AdoptForm(TForm* form) {
    if (!mainForm_) mainForm_ = form;
    form->Create();
    if (form == mainForm_ && !closingSignal_) form->show();
}

int TApplication::Run() {
    int code = mainForm_ && !closingSignal_ ? qt_.exec() : 0;
    return closingSignal_ ? 128 + closingSignal_ : code;
}

void TApplication::DropInputMadeMeanwhile() {
    // The window system's events reach the program as they come, also while
    // a handler runs; what came meanwhile is queued and delivered by this
    // one round of the message loop, to the filter.
    TInputDropper dropper(*this);
    qt_.installEventFilter(&dropper);
    QCoreApplication::processEvents();
    qt_.removeEventFilter(&dropper);
}

void TApplication::HandleEventsButInput() {
    // A signal's close waits for the end of the run it stops.
    if (signalNotifier_) signalNotifier_->setEnabled(false);
    // Input that reaches the program meanwhile is dropped at once, as it
    // would be at the end, but for what stops the run.
    TInputDropper dropper(*this);
    qt_.installEventFilter(&dropper);
    QCoreApplication::processEvents();
    qt_.removeEventFilter(&dropper);
    if (signalNotifier_) signalNotifier_->setEnabled(true);
}

void TApplication::ShowHolding(bool holding) {
    if (!mainForm_) return;
    mainForm_->RefuseDrops(holding);
    if (!holding) {
        mainForm_->unsetCursor();
        if (stopButton_) stopButton_->unsetCursor();
        return;
    }
    mainForm_->setCursor(Qt::BusyCursor);
    if (stopButton_) stopButton_->setCursor(Qt::ArrowCursor);
}

void TApplication::CloseMainForm() {
    if (mainForm_) mainForm_->close();
}

// xdg-open is waited for, so that a desktop with no program for the file is
// told in the error box, not only on standard error; it may wait for the
// program it starts, so its end is taken from the message loop. A run of it
// still going when the window closes is left to go on.
void TApplication::OpenDocument(const std::string& path) {
    if (desktopHooks_.OpenDocument) {
        if (!desktopHooks_.OpenDocument(path)) throw EDocumentNotOpened(DisplayPath(path));
        return;
    }
    QString file = QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            throw EDocumentNotOpened(DisplayPath(path));
        return;
    }
    auto* process = new QProcess();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto failed = [this, process, shown = DisplayPath(path)] {
        process->deleteLater();
        CallHandler([&] { throw EDocumentNotOpened(shown); });
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         if (exitCode != 0 || status != QProcess::NormalExit)
                             failed();
                         else
                             process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [failed](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) failed();
                     });
    process->start(opener, {file});
}

void TApplication::CopyText(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void TApplication::ShowInformation(const std::string& title, const std::string& text) {
    if (desktopHooks_.ShowInformation) {
        desktopHooks_.ShowInformation(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Ok, mainForm_);
    box.exec();
}

std::optional<std::string> TApplication::AskText(const std::string& title,
                                                 const std::string& prompt,
                                                 const std::string& initial) {
    if (desktopHooks_.AskText) return desktopHooks_.AskText(title, initial);
    QInputDialog box(mainForm_);
    box.setWindowTitle(QString::fromStdString(title));
    box.setLabelText(QString::fromStdString(prompt));
    box.setTextValue(QString::fromStdString(initial));
    // Wide enough for its title beside the frame's buttons and for a long
    // path, within the screen.
    QFontMetrics metrics(box.font());
    int wanted = std::max(metrics.horizontalAdvance(box.windowTitle()) * 2 + 200,
                          metrics.horizontalAdvance(box.textValue()) + 80);
    const QScreen* screen = mainForm_ ? mainForm_->screen() : QGuiApplication::primaryScreen();
    int most = screen ? screen->availableGeometry().width() * 4 / 5 : 1000;
    box.resize(std::clamp(wanted, 480, std::max(480, most)), box.sizeHint().height());
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.textValue().toStdString();
}

QString TApplication::Title() const {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void TApplication::ShowException(const std::exception& error) {
    std::string text = ErrorBoxText(error);
    if (errorBoxHook_) {
        errorBoxHook_(text);
        return;
    }
    // Messages hold raw path bytes; they are decoded for display only.
    std::string shown = ShownInBox(text);
    QMessageBox box(QMessageBox::Critical, Title(), QFile::decodeName(shown.c_str()),
                    QMessageBox::Ok, mainForm_ && mainForm_->isVisible() ? mainForm_ : nullptr);
    if (shown != text) box.setDetailedText(QFile::decodeName(text.c_str()));
    // A box as narrow as a short message leaves its title no room beside the
    // frame's buttons: it is made wide enough for the title.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        int titleWidth = box.fontMetrics().horizontalAdvance(Title()) * 2 + 200;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

} // namespace kolbrant
