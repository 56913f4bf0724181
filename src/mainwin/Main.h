#pragma once
// The main window: the catalog tree, the description pane, the path bar,
// the menus, the speed bar and the tree's pop-up menus.
#include "catalog/CatalogEditor.h"
#include "catalog/CatalogTree.h"
#include "catalog/SafeReplace.h"
#include "mainwin/Enabling.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CatalogDocument;
class CatalogWatch;
struct FileStamp;
class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QToolBar;
class QUndoStack;
class QWidget;
class MissingMarks;
class OutlineModel;
class TOutline;
class TFindBar;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The open catalog. Tree, Editor and UndoStack are its own, kept here
    // under the names the window's code reads them by.
    const std::unique_ptr<CatalogDocument> Document;
    // The catalog shown by Outline.
    CatalogTree& Tree;
    // The one way the catalog is changed, and the history of its changes.
    CatalogEditor& Editor;
    QUndoStack* const UndoStack;

    // Keeps a change made through Editor as a step to undo (nullptr: nothing changed).
    void Record(std::unique_ptr<EditStep> step);
    // The catalog as it is now is the one on disk.
    void MarkSaved();
    // A new or another catalog: the history and the cut or copied item go.
    void ForgetHistory();
    // The catalog as it is now is not the one on disk (a recovered copy), whatever is undone.
    void MarkUnsaved();
    // Shows a refused edit's reason.
    void ShowRefusal(const EditRefused& refused);
    // The item Cut or Copy marked, or nullptr.
    CatalogNode* ClipItem() const;

    // Controls, named as their objectName.
    QToolBar* SpeedBar = nullptr;
    TOutline* Outline = nullptr;
    OutlineModel* OutlineItems = nullptr;
    QSplitter* HorzSplitter = nullptr;
    QWidget* MainPanel = nullptr;
    QPlainTextEdit* DMemo = nullptr;
    QLabel* PathPanel = nullptr;
    // The missing-file check: what it found, and the status area that says so.
    MissingMarks* Marks = nullptr;
    QLabel* MissingPanel = nullptr;
    QProgressBar* CheckProgress = nullptr;
    // A window away at least this long may come back to a changed disk: the files are checked again.
    qint64 RecheckAfterMs = 30 * 1000;
    TFindBar* FindBar = nullptr;
    QMenu* IDM_File = nullptr;
    QMenu* IDM_Recent = nullptr;
    QMenu* IDM_Folder = nullptr;
    QMenu* IDM_Tools = nullptr;
    QMenu* IDM_Options = nullptr;
    QMenu* IDM_Help = nullptr;
    QMenu* FolderPopup = nullptr;
    QMenu* FilePopup = nullptr;

    // Menu items, pop-up entries and speed bar buttons by name (IDM_New, IDM_PEdit, NewSpeedItem...).
    QAction* action(const char* name) const;

    // The tree's pop-up menu: FolderPopup, FilePopup or nullptr.
    QMenu* PopupMenu = nullptr;
    bool AcceptsDrops() const;
    void SetAcceptDrops(bool on);

    // One row of the enabling table. A name the window has no menu or action
    // of is a fault of the table, and throws std::logic_error.
    void ApplyEnabling(EnableEvent event);
    void ApplyEnabling(const EnablingRow& row);

    // The selection refresh.
    void OutlineClick();
    // The path bar's text; empty for no current item.
    void ShowPath(const QString& path);
    void DisposeNodes();
    // Asks whether to save a modified catalog; false when the user cancelled,
    // or said Yes but the changes were not saved: the command that asked must stop.
    bool SaveChanges();
    // Every message that reaches the tree passes here first; a drop is taken here.
    void MyHandle(QEvent* msg, bool& handled);

    // The tree's model item for an index, and back.
    CatalogNode* NodeAt(const QModelIndex& index) const;
    QModelIndex IndexOf(CatalogNode* node) const;
    // Makes node the current item as a click on its row would (without the click event).
    void SelectNode(CatalogNode* node);

    // Command handlers.
    void IDM_NewClick();
    void IDM_OpenClick();
    void IDM_SaveClick();
    void IDM_SaveasClick();
    void IDM_InfoClick();
    void IDM_ExplorerClick();
    void IDM_ExitClick();
    void IDM_AddClick();
    void IDM_DeleteClick();
    void IDM_EditClick();
    void IDM_ReportClick();
    void IDM_GeneralClick();
    void IDM_Help1Click();
    void IDM_AboutClick();
    // File, Recent catalogs: the list is read afresh each time the menu opens.
    void IDM_RecentPopup();
    void IDM_RecentClick(const std::string& fullPath);
    void IDM_RecentClearClick();
    void IDM_UndoClick();
    void IDM_RedoClick();
    void IDM_CutClick();
    void IDM_CopyClick();
    void IDM_PasteClick();
    void IDM_MoveUpClick();
    void IDM_MoveDownClick();
    // The find bar: open it, and the next and previous match.
    void IDM_FindClick();
    void IDM_FindNextClick();
    void IDM_FindPreviousClick();
    void FindSpeedItemClick();
    void UndoSpeedItemClick();
    void RedoSpeedItemClick();
    // F2's edit of an item's name in the tree.
    void RenameInPlace(CatalogNode* node, const QString& name);
    // Forgets the cut or copied item (Esc in the tree).
    void ClearClip();
    void IDM_PEditClick();
    void IDM_PDeleteClick();
    void IDM_FOpenClick();
    void IDM_QuickViewClick();
    void IDM_FShowFolderClick();
    void IDM_FCopyPathClick();
    void IDM_FPropClick();
    void IDM_FDeleteClick();
    void NewSpeedItemClick();
    void OpenSpeedItemClick();
    void SaveSpeedItemClick();
    void AddSpeedItemClick();
    void DeleteSpeedItemClick();
    void PropsSpeedItemClick();
    void ReportSpeedItemClick();
    void OptionsSpeedItemClick();
    void HelpSpeedItemClick();
    void ExitSpeedItemClick();
    void OutlineDblClick();
    // The existence test before Open, Quick View and a file's properties: on
    // failure "File not found." in a box, and the path in the status bar.
    bool FileFound(const CatalogNode& item);
    void IDM_CheckFilesClick();
    void IDM_NextMissingClick();
    void IDM_PrevMissingClick();
    // Relinking moved files: the chosen file for a missing reference (and
    // then the other missing ones under the same old folder), or new places
    // for the references of a folder's branch.
    void IDM_LocateClick();
    void IDM_FLocateClick();
    void IDM_RelinkClick();
    void IDM_PRelinkClick();
    // The search for the other moved files after a Locate runs (off the window thread).
    bool RelinkSearching() const;
    // Relinks, as one step, the file references item(k), k < count, that
    // still have the path path(k), moved from the folder prefixes.from to
    // prefixes.to. The new paths are made off the window thread while input
    // waits, as for an open; the ones too long to keep go to tooLong. false
    // when nothing was done: cancelled, another catalog read in meanwhile,
    // or refused (told).
    bool RelinkMoved(std::size_t count, const std::function<ItemRef(std::size_t)>& item,
                     const std::function<std::string_view(std::size_t)>& path, const struct RelinkPrefixes& prefixes,
                     std::vector<std::string>& tooLong);
    // "Not added" (a drop) or "Not relinked, because the path is longer than 255 bytes:" and the paths.
    static QString TooLongMessage(const std::vector<std::string>& paths, bool relinking);
    // Deletes every missing file reference (not the unreachable ones), as one step.
    void IDM_RemoveMissingClick();
    // Searches a folder the user picks for the missing files, and relinks those the user keeps.
    void IDM_SearchMissingClick();

    // Keeps the window's size, place and splitter, and the open catalog's
    // open folders, for the next start; at the end of the run.
    void SaveWindowPlace();
    // Set before the command line's catalog is opened: a No to opening it
    // here too, while this window has not shown yet, brings the copy that
    // has it to the front, and this one ends without showing.
    bool HandOverWhenRefused = false;
    bool HandedOver() const { return m_handedOver; }

    // The open catalog's file as this copy last read or wrote it, watched.
    CatalogWatch* Watch = nullptr;
    // Recover reads a recovery copy for the catalog name; RecoverUntitled for one never saved.
    enum class LoadKind { Open, Reload, Recover, RecoverUntitled };
    // Reads path and makes it the open catalog under name; true when taken.
    // Open asks first when another copy has the file open and tells of a
    // refused file in boxes; Reload (after another program changed the file)
    // keeps the current item and the expanded branches, and tells in the status
    // bar; Recover reads a recovery copy at path for the catalog name (or an
    // untitled one), whose own file is then followed and locked.
    bool LoadCatalog(const std::string& name, const std::string& path, LoadKind kind);
    // Before a save to fileName: false when another program changed it and
    // the user does not want it overwritten.
    bool MayOverwrite(const std::string& fileName);
    // Writes the catalog to fileName, off the window thread for a big one,
    // which the user may cancel (ECANCELED); written, if given, gets the
    // stamp of the file the write left.
    ReplaceResult WriteCatalogTo(const std::string& fileName, FileStamp* written = nullptr);
    // After a save to fileName, which left the file as stamp says.
    void CatalogSaved(const std::string& fileName, const FileStamp& stamp);
    // A message in the status bar at the bottom; empty clears it.
    void ShowStatus(const QString& text);
    QString StatusText() const;

    // Closing the window other than by Exit: true when it may close.
    bool QueryClose();
    // Set by Exit, which has asked its question already.
    bool ExitRequested = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void buildMenus();
    void buildSpeedBar();
    void buildTree();
    QAction* addAction(QMenu* menu, const char* name, const QString& caption, void (TMainForm::*handler)());
    void syncViewCurrent();
    void onViewCurrentChanged(const QModelIndex& current);
    void onTreeExpandedChanged(CatalogNode* node);
    void buildWatch();
    // The catalog read takes the place of the open one.
    void handOver(CatalogTree& loaded);
    void catalogChangedOnDisk();
    void buildCheck();
    void showCheckStatus();
    void goToMissing(bool backwards);
    void buildRelink();
    void buildSearchMissing();
    // Locate, Relink folder and their entries follow the current item and its mark.
    void applyItemEnabling();
    void relinkTo(ItemRef item, const QString& chosen);
    void searchOthers(ItemRef located, const std::string& oldPath, const std::string& newPath);
    void gatherSlice();
    void othersFound();
    void cancelRelinkSearch();
    struct RelinkSearch;
    std::shared_ptr<RelinkSearch> m_relinkSearch; // shared: the type is known in its own unit only
    class FileCheck* m_relinkLookup = nullptr;
    // Checks again when the window comes back after a while away.
    void checkOnActivation(QEvent* event);
    qint64 m_inactiveSince = -1;
    void catalogChanged(const CatalogChange& change);
    void buildHistory();
    void setClip(CatalogNode* node, bool cut);
    // Shows the expanded rows of a branch the view has not seen expanded (one put back by an undo).
    void showExpanded(CatalogNode* top);
    // The text field that has the focus and so owns the editing keys, or nullptr.
    QWidget* focusedTextField() const;
    enum class ClipCommand { Cut, Copy, Paste };
    bool forwardToField(ClipCommand command);
    void moveBy(int delta);
    void dropMove(ItemRef what, ItemRef where, int row);

    class CopyLine* m_copies = nullptr;
    bool m_handedOver = false;
    // What is kept of the window and of each catalog's open folders, written
    // off the window thread a while after a change.
    struct StateWrites;
    void writeNewest(class LatestOffThread& worker, const std::shared_ptr<StateWrites>& writes,
                     std::function<void()> write);
    std::unique_ptr<LatestOffThread> m_placeSave;
    std::shared_ptr<StateWrites> m_placeWrites;
    void keepWindowPlace();
    std::unique_ptr<LatestOffThread> m_foldersSave;
    std::shared_ptr<StateWrites> m_foldersWrites;
    class QTimer* m_foldersSettle = nullptr;
    QString m_foldersOf; // the catalog whose folders were opened or closed
    bool m_foldersPending = false;
    void foldersChanged();
    // Keeps the open folders now, off the window thread, if they changed since they were last kept.
    void keepOpenFolders();
    // The catalog just opened opens the folders that were open when it was last seen.
    void openKeptFolders();

    bool m_syncing = false;
    bool m_acceptDrops = false;
    // Quick View has said that no previewer is installed.
    bool m_toldNoPreviewer = false;
    ItemRef m_clip;
    bool m_clipCut = false;
    friend class OutlineModel;
};

extern TMainForm* MainForm;
extern const void* AppInstance;
