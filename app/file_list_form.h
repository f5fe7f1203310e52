#pragma once
// The file list form: the left pane of the main window. It holds the grid of imported PDF files,
// the summary box, the six flat buttons, and the "Current" and "Total" progress bars; it carries
// out the list commands and the start and stop commands. A run belongs to its RunController; the
// form shows it: the progress on the bars, each file's outcome as a mark on its row (the words in
// the name's tooltip), the run's end in the summary box. A double-click on a converted row opens
// its document.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/run_controller.h"
#include "batch/conversion_host.h"
#include "batch/conversion_worker.h"

class QLabel;
class QMenu;
class QTextEdit;
class QToolButton;

namespace quillmark {

namespace ui {
class Grid;
class TextProgressBar;
}  // namespace ui

class SettingsPage;

inline constexpr const char* kWaitingText = "Waiting for converting.";
inline constexpr const char* kStoppedText = "Convert stopped.";
inline constexpr const char* kStillFinishingText =
    "The previous conversion is still finishing its documents. Please start again when it has ended.";

class FileListForm : public QWidget {
    Q_OBJECT
public:
    // The dialogs, message boxes, shell verbs and the conversion itself, replaceable for tests.
    // Members left empty use the real ones.
    struct Services {
        // The Open File dialog: chosen paths, nothing on Cancel.
        std::function<QStringList(QWidget* parent)> chooseFiles;
        // The folder selection dialog: the chosen folder (ending in a separator), nothing on Cancel.
        std::function<std::optional<std::string>(QWidget* parent)> chooseFolder;
        // A message box with an OK button and no icon; returns when the user has dismissed it.
        std::function<void(QWidget* parent, const QString& text)> showMessage;
        std::function<void(const std::string& path)> shellOpen;
        std::function<void(const std::string& folder)> shellExplore;
        // The conversion worker, run on the run's thread (RunController::Conversion).
        std::function<int(ConversionRun& run)> conversion;
        // Passed to every run.
        ConversionServices conversionServices;
    };

    explicit FileListForm(ConvertSettings& settings, Services services = {}, QWidget* parent = nullptr);
    ~FileListForm() override;

    // The editors the settings are refreshed from when a run starts, uncommitted edits included
    // (the settings page of the right pane).
    void setSettingsPage(const SettingsPage* page) { settingsPage_ = page; }

    // Commands.
    void runCommand(int command);
    bool isCommandEnabled(int command) const;

    void onOpenFile();
    void onOpenDirectory();
    void onRemoveSelected();
    void onRemoveAll();
    void onSelectCurrentItem();
    void onSelectAllItems();
    void onClearAllSelected();
    void onInvertSelect();
    void onOpenFileDirectory();
    void onOpenWithAssociatedApp();
    // Starts the run of the ticked rows and returns; the run's end comes later.
    void onStartConvert();
    void onStopConvert();

    // Adding files. addFile shows the duplicate message and returns false for a path already in
    // the list.
    bool addFile(const std::string& path);
    void addDroppedPaths(const std::vector<std::string>& paths);
    void importFolder(const std::string& folder);

    // The list's context menu with the items greyed that may not run now; null for an empty list.
    QMenu* createContextMenu(QWidget* parent);

    // Closing the window: runs Stop Convert; false while the worker has not ended yet, and then
    // closeRequested() follows when it has.
    bool prepareToClose();

    // State.
    int fileCount() const { return static_cast<int>(importedPaths_.size()); }
    const std::vector<std::string>& importedPaths() const { return importedPaths_; }
    bool converting() const { return run_->converting(); }
    // True from the start command until its worker has ended (also through the office phase);
    // shortcut keys do not act then.
    bool workerRunning() const { return run_->running(); }
    // What became of a listed file in the last run that included it; nothing before that run.
    std::optional<FileReport> lastOutcome(const std::string& path) const;

    // Controls, by their role.
    ui::Grid& grid() { return *grid_; }
    QTextEdit* summaryBox() { return summaryBox_; }
    QToolButton* button(int command) const;
    ui::TextProgressBar& pageProgress() { return *pageProgress_; }  // beside "Current"
    ui::TextProgressBar& fileProgress() { return *fileProgress_; }  // beside "Total"

    // The passwords typed in a row, numbered as the run's entries (from 1; row 0 is the header).
    RowPasswords rowPasswords(int row) const;

signals:
    // A click on a file row inside the highlighted rows: the file of the last highlighted row.
    void fileClickedInSelection(const QString& path);
    // The worker of a run that was stopped by closing the window has ended.
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpGridColumns();
    void layOutControls();
    void resetProgress();
    void setRunButtonsEnabled(bool enabled);
    void showMessage(const QString& text);
    std::optional<int> lowestHighlightedRow() const;
    void onGridClicked(int tableRow, int column);
    void showContextMenu(const QPoint& position);
    bool handleShortcut(QObject* target, QKeyEvent* event);
    void onGridDoubleClicked(int tableRow, int column);
    void showFileOutcome(const FileReport& report);
    void onFileLoopEnded();
    void onRunEnded(const RunTally& tally);

    ConvertSettings& settings_;
    Services services_;
    const SettingsPage* settingsPage_ = nullptr;

    ui::Grid* grid_ = nullptr;
    QTextEdit* summaryBox_ = nullptr;
    std::map<int, QToolButton*> buttons_;
    QLabel* currentCaption_ = nullptr;
    QLabel* totalCaption_ = nullptr;
    ui::TextProgressBar* pageProgress_ = nullptr;
    ui::TextProgressBar* fileProgress_ = nullptr;

    std::vector<std::string> importedPaths_;
    // The outcome of each listed file in the last run that included it, by path.
    std::map<std::string, FileReport> lastOutcomes_;
    // The files of the current or last run, in its order.
    std::vector<std::string> runPaths_;
    std::unique_ptr<RunController> run_;
    bool closePending_ = false;
};

}  // namespace quillmark
