/*
 * Shows the list of PDF files with its buttons, summary box and progress bars, and carries out the
 * list commands. Buttons, context menu and shortcut keys all end in runCommand, which picks the
 * handler. The handlers keep importedPaths_ and the grid in step: entry i of the vector is the
 * file in table row i. Starting a run copies the ticked rows into a list for the RunController,
 * whose signals then move the bars, mark the rows and write the summary. Rows sent to and reported
 * by the controller count from 1, table rows from 0.
 */
#include "app/file_list_form.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "app/commands.h"
#include "app/converter_app.h"
#include "app/folder_dialog.h"
#include "app/pdf_import.h"
#include "app/run_outcome_text.h"
#include "app/settings/settings_page.h"
#include "app/shortcuts.h"
#include "app/window_colors.h"
#include "platform/code_page.h"
#include "platform/file_info.h"
#include "platform/program_directory.h"
#include "platform/shell_open.h"
#include "summary/file_fact_format.h"
#include "ui/flat_button.h"
#include "ui/grid.h"
#include "ui/text_progress_bar.h"


namespace quillmark {

namespace {

// Grid columns.
constexpr int kTickColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kSizeColumn = 2;
constexpr int kDateColumn = 3;
constexpr int kOwnerPasswordColumn = 4;
constexpr int kUserPasswordColumn = 5;

// The buttons the start command disables and the end of a run enables again (Stop never).
constexpr int kRunButtons[] = {kCmdStartConvert, kCmdClearAllSelected, kCmdOpenDirectory, kCmdOpenFile,
                               kCmdRemoveSelected};

// Paths are kept as bytes in the file system's encoding and become QString only for display;
// fromNative is the way back.
std::string toNative(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString fromNative(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

// "/a/b.pdf" gives "b.pdf"; a path without a slash is returned whole.
std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Tells whether typing in the target edits text. A read-only text box, such as the summary box,
// does not count, so the list's shortcuts still work while it has the focus.
bool isTextField(QObject* target) {
    if (qobject_cast<QLineEdit*>(target) || qobject_cast<QAbstractSpinBox*>(target)) return true;
    if (auto* edit = qobject_cast<QTextEdit*>(target)) return !edit->isReadOnly();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(target)) return !edit->isReadOnly();
    if (auto* combo = qobject_cast<QComboBox*>(target)) return combo->isEditable();
    return false;
}

// Fills in only the services the caller left empty, so a caller can replace single dialogs. After
// this the five tested here can be called without a check.
FileListForm::Services withDefaults(FileListForm::Services services) {
    if (!services.chooseFiles) {
        services.chooseFiles = [](QWidget* parent) {
            QFileDialog dialog(parent, QString(), QString(), QString::fromLatin1(kPdfFilter));
            dialog.setFileMode(QFileDialog::ExistingFiles);
            // Keeps the path of a chosen link as it is instead of replacing it with the link's
            // target.
            dialog.setOption(QFileDialog::DontResolveSymlinks, true);
            dialog.resize(dialog.sizeHint() + QSize(0, 150));
            return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
        };
    }
    if (!services.chooseFolder) {
        services.chooseFolder = [](QWidget* parent) -> std::optional<std::string> {
            SelectFolderDialog dialog(parent);
            // An empty optional means the dialog was cancelled, and onOpenDirectory then changes
            // nothing.
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            return dialog.selectedPath();
        };
    }
    if (!services.showMessage) {
        services.showMessage = [](QWidget* parent, const QString& text) {
            QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kProgramTitle), text, QMessageBox::Ok,
                            parent);
            box.exec();
        };
    }
    if (!services.shellOpen) services.shellOpen = [](const std::string& path) { quillmark::shellOpen(path); };
    if (!services.shellExplore) {
        services.shellExplore = [](const std::string& folder) { quillmark::shellExplore(folder); };
    }
    return services;
}

}  // namespace

FileListForm::FileListForm(ConvertSettings& settings, Services services, QWidget* parent)
    : QWidget(parent), settings_(settings), services_(withDefaults(std::move(services))) {
    setObjectName(QStringLiteral("fileListForm"));
    setAutoFillBackground(true);
    QPalette blue = palette();
    blue.setColor(QPalette::Window, kWindowBackground);
    setPalette(blue);

    grid_ = new ui::Grid(this);
    grid_->setObjectName(QStringLiteral("fileGrid"));
    setUpGridColumns();
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QTableWidget::cellClicked, this, &FileListForm::onGridClicked);
    connect(grid_, &QWidget::customContextMenuRequested, this, &FileListForm::showContextMenu);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &FileListForm::onGridDoubleClicked);

    summaryBox_ = new QTextEdit(this);
    summaryBox_->setObjectName(QStringLiteral("summaryBox"));
    summaryBox_->setReadOnly(true);
    summaryBox_->setAcceptRichText(true);

    const struct {
        int command;
        QStyle::StandardPixmap icon;
        const char* toolTip;
    } buttonTable[] = {
        {kCmdOpenFile, QStyle::SP_DialogOpenButton, "Open File (Ctrl+O)"},
        {kCmdOpenDirectory, QStyle::SP_DirOpenIcon, "Open Directory (Ctrl+D)"},
        {kCmdRemoveSelected, QStyle::SP_TrashIcon, "Remove Current Selected Item (Del)"},
        {kCmdClearAllSelected, QStyle::SP_DialogResetButton, "Clear All Selected (Ctrl+X)"},
        {kCmdStartConvert, QStyle::SP_MediaPlay, "Start Convert (F5)"},
        {kCmdStopConvert, QStyle::SP_MediaStop, "Stop Convert (Shift+F5)"},
    };
    for (const auto& entry : buttonTable) {
        auto* button = new ui::FlatButton(style()->standardIcon(entry.icon), QString::fromLatin1(entry.toolTip), this);
        button->setObjectName(QStringLiteral("button%1").arg(entry.command));
        // The lambda needs a copy of its own: entry refers to a local table that is gone by the
        // time a click arrives.
        const int command = entry.command;
        // A click goes straight to runCommand without asking isCommandEnabled; a button is held
        // back only by its own enabled state.
        connect(button, &QToolButton::clicked, this, [this, command] { runCommand(command); });
        buttons_[command] = button;
    }

    QFont small = font();
    small.setPixelSize(10);
    currentCaption_ = new QLabel(QStringLiteral("Current"), this);
    totalCaption_ = new QLabel(QStringLiteral("Total"), this);
    currentCaption_->setFont(small);
    totalCaption_->setFont(small);
    pageProgress_ = new ui::TextProgressBar(this);
    pageProgress_->setObjectName(QStringLiteral("pageProgress"));
    fileProgress_ = new ui::TextProgressBar(this);
    fileProgress_->setObjectName(QStringLiteral("fileProgress"));
    resetProgress();

    RunController::Window shell;
    shell.rowPasswords = [this](int row) { return rowPasswords(row); };
    // The top-level window's handle: asking a child widget for one would turn it into a native
    // window of its own.
    shell.handle = [this] { return static_cast<std::int64_t>(window()->winId()); };
    // Created after the progress bars, since its signals write to them, and connected below before
    // a run can start.
    run_ = std::make_unique<RunController>(settings_, std::move(shell), services_.conversion,
                                           services_.conversionServices);
    connect(run_.get(), &RunController::fileProgress, this, [this](int position, const QString& text) {
        fileProgress_->setValue(position);
        fileProgress_->setText(text);
    });
    connect(run_.get(), &RunController::pageProgress, this, [this](int position, const QString& text) {
        pageProgress_->setValue(position);
        pageProgress_->setText(text);
    });
    connect(run_.get(), &RunController::messageRequested, this, &FileListForm::showMessage);
    connect(run_.get(), &RunController::fileFinished, this, &FileListForm::showFileOutcome);
    connect(run_.get(), &RunController::fileLoopEnded, this, &FileListForm::onFileLoopEnded);
    connect(run_.get(), &RunController::runEnded, this, &FileListForm::onRunEnded);

    setAcceptDrops(true);
    // Installed on the application, the filter sees events for widgets in other windows too;
    // handleShortcut sorts those out.
    qApp->installEventFilter(this);
    setMinimumWidth(640);
    layOutControls();
}

// A run still going is stopped and its thread joined before the controls it reports to go.
FileListForm::~FileListForm() { run_.reset(); }

// Also used by onRemoveAll, which removes no rows itself and counts on this call to leave the grid
// empty.
void FileListForm::setUpGridColumns() {
    using ui::CellKind;
    // The order of these entries must match the column constants at the top, which the other
    // methods use to address cells.
    grid_->setColumns({
        {QString(), 25, CellKind::Check, Qt::AlignRight, false},
        {QStringLiteral("File Name"), 144, CellKind::Text, Qt::AlignLeft, false},
        {QStringLiteral("File Size"), 100, CellKind::Text, Qt::AlignRight, false},
        {QStringLiteral("Creation Date"), 154, CellKind::Text, Qt::AlignRight, false},
        {QStringLiteral("Owner Password"), 110, CellKind::Password, Qt::AlignLeft, true},
        {QStringLiteral("User Password"), 100, CellKind::Password, Qt::AlignLeft, true},
    });
}

void FileListForm::layOutControls() {
    const QRect area = rect();
    // QRect's right() and bottom() are the last pixels inside, so 1 is added to make R - L and B -
    // T the full width and height.
    const int L = area.left(), T = area.top(), R = area.right() + 1, B = area.bottom() + 1;
    // The grid and its buttons take the upper half, the summary and the run controls the lower. In
    // a form of 640 by 480, half is 240: the grid is 196 high, its buttons start at y 204, the
    // summary box spans 244 to 432 and the run buttons start at 440.
    const int half = (B - T) / 2;
    grid_->setGeometry(L, T, R - L, half - 44);
    const int topButtons[] = {kCmdOpenFile, kCmdOpenDirectory, kCmdRemoveSelected, kCmdClearAllSelected};
    for (int i = 0; i < 4; ++i) buttons_[topButtons[i]]->setGeometry(L + 5 + 52 * i, T + half - 36, 32, 32);
    summaryBox_->setGeometry(L, B - half + 4, R - L, half - 52);
    buttons_[kCmdStartConvert]->setGeometry(L + 5, B - 40, 32, 32);
    buttons_[kCmdStopConvert]->setGeometry(L + 57, B - 40, 32, 32);
    currentCaption_->setGeometry(L + 97, B - 40, 40, 12);
    pageProgress_->setGeometry(L + 145, B - 40, R - L - 145, 12);
    totalCaption_->setGeometry(L + 97, B - 20, 40, 12);
    fileProgress_->setGeometry(L + 145, B - 20, R - L - 145, 12);
}

void FileListForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutControls();
}

// Gives nullptr for a command that has no button, such as Remove All.
QToolButton* FileListForm::button(int command) const {
    auto found = buttons_.find(command);
    return found == buttons_.end() ? nullptr : found->second;
}

void FileListForm::resetProgress() {
    for (ui::TextProgressBar* bar : {pageProgress_, fileProgress_}) {
        bar->setValue(0);
        bar->setText(QString::fromLatin1(kWaitingText));
    }
}

void FileListForm::setRunButtonsEnabled(bool enabled) {
    // Each command in kRunButtons must have an entry in the constructor's button table; for a
    // missing one the lookup would insert a null pointer and the call would crash.
    for (int command : kRunButtons) buttons_[command]->setEnabled(enabled);
}

void FileListForm::showMessage(const QString& text) { services_.showMessage(this, text); }

bool FileListForm::isCommandEnabled(int command) const {
    return commandEnabled(command, converting(), fileCount());
}

// Does not test whether the command is allowed; the shortcut and menu paths do that before they
// come here. Numbers that are not list commands are ignored.
void FileListForm::runCommand(int command) {
    switch (command) {
        case kCmdOpenFile: onOpenFile(); break;
        case kCmdOpenDirectory: onOpenDirectory(); break;
        case kCmdOpenFileDirectory: onOpenFileDirectory(); break;
        case kCmdOpenWithAssociatedApp: onOpenWithAssociatedApp(); break;
        case kCmdRemoveAll: onRemoveAll(); break;
        case kCmdRemoveSelected: onRemoveSelected(); break;
        case kCmdSelectCurrentItem: onSelectCurrentItem(); break;
        case kCmdSelectAllItems: onSelectAllItems(); break;
        case kCmdClearAllSelected: onClearAllSelected(); break;
        case kCmdInvertSelect: onInvertSelect(); break;
        case kCmdStartConvert: onStartConvert(); break;
        case kCmdStopConvert: onStopConvert(); break;
        default: break;
    }
}

// ---- Adding files ---------------------------------------------------------------------------

bool FileListForm::addFile(const std::string& path) {
    // Paths are compared as text, so the same file reached by another path gets a row of its own.
    // Each repeated path brings up a message.
    if (std::find(importedPaths_.begin(), importedPaths_.end(), path) != importedPaths_.end()) {
        showMessage(QStringLiteral("File: ") + fromNative(path) + QStringLiteral(" have been imported!"));
        return false;
    }
    // The path and the row are added together, which keeps the vector index equal to the table
    // row; code that adds or removes one must do the same to the other.
    importedPaths_.push_back(path);
    const int row = grid_->appendRow();
    // New files start ticked, so Start Convert takes them without further clicks.
    grid_->setChecked(row, kTickColumn, true);
    grid_->setCellText(row, kNameColumn, fromNative(fileNameOf(path)));
    // Files of one name from different folders differ only here.
    grid_->setCellToolTip(row, kNameColumn, fromNative(path));
    // A file whose facts cannot be read keeps these two cells empty.
    if (const std::optional<std::uint64_t> size = fileSize(path)) {
        grid_->setCellText(row, kSizeColumn, QString::fromStdString(formatSizeInKb(*size)));
    }
    if (const std::optional<std::time_t> created = fileCreationTime(path)) {
        grid_->setCellText(row, kDateColumn, QString::fromStdString(formatCreationTime(*created)));
    }
    return true;
}

void FileListForm::onOpenFile() {
    const QStringList chosen = services_.chooseFiles(this);
    // A cancelled dialog leaves the progress bars as they were, with the last run's texts.
    if (chosen.isEmpty()) return;
    resetProgress();
    for (const QString& file : chosen) {
        const std::string path = toNative(file);
        // Chosen files with another extension are left out without a message.
        if (hasPdfExtension(path)) addFile(path);
    }
}

void FileListForm::onOpenDirectory() {
    const std::optional<std::string> folder = services_.chooseFolder(this);
    if (!folder) return;
    resetProgress();
    importFolder(*folder);
}

void FileListForm::importFolder(const std::string& folder) {
    // Goes through addFile like single files, so a folder imported twice gives a message for each
    // file already listed.
    for (const std::string& path : scanPdfFolder(folder)) addFile(path);
}

void FileListForm::addDroppedPaths(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        std::error_code error;
        // Dropped folders are skipped, unlike those picked with Open Directory. The error argument
        // keeps is_directory from throwing; a path it cannot look up counts as no folder and goes
        // on to the PDF test.
        if (std::filesystem::is_directory(path, error)) continue;
        if (droppedPathIsPdf(path)) addFile(path);
    }
}

void FileListForm::dragEnterEvent(QDragEnterEvent* event) {
    // Looks only for the presence of URLs; dropEvent leaves out those that are not local files.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void FileListForm::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) paths.push_back(toNative(url.toLocalFile()));
    }
    event->acceptProposedAction();
    addDroppedPaths(paths);
}

// ---- List commands --------------------------------------------------------------------------

std::optional<int> FileListForm::lowestHighlightedRow() const {
    const std::vector<int> rows = grid_->highlightedRows();
    if (rows.empty()) return std::nullopt;
    // The rows come in ascending order, so the last is the one nearest the bottom of the list:
    // with rows 1 and 4 highlighted the answer is 4.
    return rows.back();
}

// Acts on the highlighted rows, not on the ticked ones.
void FileListForm::onRemoveSelected() {
    const std::vector<int> rows = grid_->highlightedRows();
    // Bottom up, so the rows still to be removed keep their numbers.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        grid_->removeRow(*row);
        // The outcome is looked up by the path, so it must go before the path is erased in the
        // next step.
        lastOutcomes_.erase(importedPaths_[static_cast<std::size_t>(*row)]);
        importedPaths_.erase(importedPaths_.begin() + *row);
    }
    grid_->viewport()->update();
    summaryBox_->clear();
}

void FileListForm::onRemoveAll() {
    importedPaths_.clear();
    lastOutcomes_.clear();
    grid_->clearSelection();
    setUpGridColumns();
    summaryBox_->clear();
}

void FileListForm::onSelectCurrentItem() {
    // Ticks a single row even when several are highlighted, and leaves it ticked if it already
    // was.
    if (const std::optional<int> row = lowestHighlightedRow()) grid_->setChecked(*row, kTickColumn, true);
}

void FileListForm::onSelectAllItems() {
    for (int row = 0; row < grid_->rowCount(); ++row) grid_->setChecked(row, kTickColumn, true);
}

// Takes away the ticks only; the files stay in the list and the highlighting stays as it is.
void FileListForm::onClearAllSelected() {
    for (int row = 0; row < grid_->rowCount(); ++row) grid_->setChecked(row, kTickColumn, false);
}

void FileListForm::onInvertSelect() {
    for (int row = 0; row < grid_->rowCount(); ++row) {
        grid_->setChecked(row, kTickColumn, !grid_->isChecked(row, kTickColumn));
    }
}

void FileListForm::onOpenFileDirectory() {
    if (const std::optional<int> row = lowestHighlightedRow()) {
        services_.shellExplore(directoryOf(importedPaths_[static_cast<std::size_t>(*row)]));
    }
}

void FileListForm::onOpenWithAssociatedApp() {
    if (const std::optional<int> row = lowestHighlightedRow()) {
        services_.shellOpen(importedPaths_[static_cast<std::size_t>(*row)]);
    }
}

void FileListForm::onGridClicked(int tableRow, int) {
    if (importedPaths_.empty()) return;
    const std::vector<int> rows = grid_->highlightedRows();
    // The test covers the span from the first to the last highlighted row, and the path sent is
    // that of the last. With rows 2 and 5 highlighted, a click in row 3 sends the file of row 5.
    if (rows.empty() || tableRow < rows.front() || tableRow > rows.back()) return;
    emit fileClickedInSelection(fromNative(importedPaths_[static_cast<std::size_t>(rows.back())]));
}

QMenu* FileListForm::createContextMenu(QWidget* parent) {
    // An empty list has no menu, so callers must expect nullptr.
    if (importedPaths_.empty()) return nullptr;
    auto* menu = new QMenu(parent);
    for (const MenuLine& line : contextMenuDefinition()) {
        if (line.command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromLatin1(line.text));
        action->setData(line.command);
        // The enabled state is taken once, at creation, so the menu is built anew for each
        // showing.
        action->setEnabled(isCommandEnabled(line.command));
    }
    return menu;
}

void FileListForm::showContextMenu(const QPoint& position) {
    // The unique_ptr deletes the menu when this method returns; with the form as its only owner,
    // each right-click would leave one more menu behind until the form goes.
    std::unique_ptr<QMenu> menu(createContextMenu(this));
    if (!menu) return;
    // Right-aligned to the cursor.
    const QPoint at = grid_->viewport()->mapToGlobal(position) - QPoint(menu->sizeHint().width(), 0);
    // exec gives nullptr when the menu is dismissed. The chosen action belongs to the menu, which
    // therefore has to live until its number has been read.
    if (QAction* chosen = menu->exec(at)) runCommand(chosen->data().toInt());
}

// ---- Shortcut keys --------------------------------------------------------------------------

bool FileListForm::eventFilter(QObject* watched, QEvent* event) {
    // Returning true here swallows the key; false lets it go on to the widget.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        return handleShortcut(watched, static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

bool FileListForm::handleShortcut(QObject* target, QKeyEvent* event) {
    // While a run's worker is running the keys rest; the buttons and menus still act.
    if (workerRunning()) return false;
    // A key press is looked at once, where it is first delivered, and only inside this window.
    auto* widget = static_cast<QWidget*>(target);
    // A key the focused widget ignores is offered to its parents, and each offer passes this
    // filter again. Comparing with the widget that gets it first keeps one press from running its
    // command twice.
    QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (widget != first || widget->window() != window() || QApplication::activeModalWidget()) return false;

    const int command = shortcutCommand(event->key(), event->modifiers());
    // A disabled command does not use up its key, which goes on to the focused widget.
    if (command == 0 || !isCommandEnabled(command)) return false;
    // In a text field the editing keys belong to the text, so correcting a password does not act
    // on the file list.
    if (isTextField(widget) && isTextEditingKey(event->key(), event->modifiers())) return false;
    runCommand(command);
    // The key then reaches the focused control as well; only the grid's own Space would tick the
    // box a second time, untoing Select Current Item.
    return command == kCmdSelectCurrentItem && widget == grid_;
}

// ---- Start and stop -------------------------------------------------------------------------

void FileListForm::onStartConvert() {
    if (run_->running()) {
        // The worker of the previous run has not ended (it finishes its documents in the office
        // suite); the run's lists and stop event are still in use.
        showMessage(QString::fromLatin1(kStillFinishingText));
        return;
    }

    // The run starts with what the settings page shows, open editors included; edits committed
    // during the run reach the worker from its next file or page, through the controller.
    if (settingsPage_) refreshFromSettingsPage(settings_, *settingsPage_);

    // Two lists are built from the same ticked rows: one is handed to the controller, the other is
    // kept as runPaths_ so that onRunEnded can name the files in order.
    std::vector<ConversionEntry> conversionList;
    std::vector<std::string> runPaths;
    for (int row = 0; row < grid_->rowCount(); ++row) {
        if (!grid_->isChecked(row, kTickColumn)) continue;
        const std::string& path = importedPaths_[static_cast<std::size_t>(row)];
        // The mark and outcome of an earlier run go before the new one starts; otherwise a file
        // this run never reaches would be listed with its old result.
        grid_->setCellBadge(row, kNameColumn, QIcon(), QString());
        lastOutcomes_.erase(path);
        // The run counts rows from 1: table row 0 goes out as 1, and rowPasswords and
        // showFileOutcome subtract 1 again.
        conversionList.push_back({path, row + 1});
        runPaths.push_back(path);
    }
    // onFileLoopEnded or onStopConvert enables them again.
    setRunButtonsEnabled(false);
    // Without a thread the buttons stay disabled until Stop Convert.
    if (run_->start(std::move(conversionList)) == RunController::Start::Started) runPaths_ = std::move(runPaths);
}

// Shows the stopped state at once and then asks the run to stop. The worker may still be busy
// after this returns, so whoever needs it gone must check running().
void FileListForm::onStopConvert() {
    setRunButtonsEnabled(true);
    pageProgress_->setValue(0);
    pageProgress_->setText(QString::fromLatin1(kStoppedText));
    fileProgress_->setValue(0);
    fileProgress_->setText(QString::fromLatin1(kStoppedText));
    run_->stop();
}

// True means the window may close now. False means the run is still winding down; the caller must
// keep the window open and wait for closeRequested, which onRunEnded sends.
bool FileListForm::prepareToClose() {
    onStopConvert();
    if (!run_->running()) return true;
    closePending_ = true;
    return false;
}

// ---- What the run tells -------------------------------------------------------------------------

RowPasswords FileListForm::rowPasswords(int row) const {
    const int tableRow = row - 1;
    // A row that is no longer in the grid gives empty passwords.
    if (tableRow < 0 || tableRow >= grid_->rowCount()) return {};
    // The cells are read when the run asks, not when it starts, so a password typed before its
    // file's turn still counts.
    return {utf16ToCodePage(grid_->cellText(tableRow, kOwnerPasswordColumn).toStdU16String()),
            utf16ToCodePage(grid_->cellText(tableRow, kUserPasswordColumn).toStdU16String())};
}

// The file loop can end before the worker does; Start Convert pressed in between gets the "still
// finishing" message.
void FileListForm::onFileLoopEnded() { setRunButtonsEnabled(true); }

// The row's name cell shows what became of the file in the last run, the words in its tooltip.
void FileListForm::showFileOutcome(const FileReport& report) {
    const int row = report.row - 1;
    // The list may have changed since the run began, so the path must match too. If the run's row
    // 3 was "c.pdf" and a row above it has been removed, index 2 holds another file and the report
    // is dropped instead of marking the wrong row.
    if (row < 0 || row >= grid_->rowCount() || importedPaths_[static_cast<std::size_t>(row)] != report.path) return;
    lastOutcomes_[report.path] = report;
    grid_->setCellBadge(row, kNameColumn, ui::statusIcon(outcomeMark(report.result)), outcomeText(report));
}

std::optional<FileReport> FileListForm::lastOutcome(const std::string& path) const {
    auto found = lastOutcomes_.find(path);
    if (found == lastOutcomes_.end()) return std::nullopt;
    return found->second;
}

// The summary box tells how the run came out: how many files were converted and how many were not,
// then each file that was not with why.
void FileListForm::onRunEnded(const RunTally& tally) {
    // A run that counted no files leaves the summary box as it is.
    if (tally.files > 0) {
        QString text = runEndText(tally);
        for (const std::string& path : runPaths_) {
            const std::optional<FileReport> outcome = lastOutcome(path);
            // A file without an outcome was not reported on in this run, or has been taken out of
            // the list since, and gets no line.
            if (!outcome || outcome->result == FileResult::Converted) continue;
            text += QStringLiteral("\n%1 - %2").arg(fromNative(fileNameOf(path)), outcomeText(*outcome));
        }
        summaryBox_->setPlainText(text);
    }
    if (closePending_) {
        // Cleared before the signal, so that a close attempt made in answer to it can set the flag
        // again.
        closePending_ = false;
        emit closeRequested();
    }
}

void FileListForm::onGridDoubleClicked(int tableRow, int column) {
    // A password cell's double-click edits it.
    if (column == kOwnerPasswordColumn || column == kUserPasswordColumn) return;
    if (tableRow < 0 || tableRow >= fileCount()) return;
    const std::optional<FileReport> outcome = lastOutcome(importedPaths_[static_cast<std::size_t>(tableRow)]);
    // Opens the document the run wrote, not the PDF; a row without a successful outcome does
    // nothing.
    if (outcome && outcome->result == FileResult::Converted) services_.shellOpen(outcome->outputPath);
}

}  // namespace quillmark
