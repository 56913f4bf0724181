// Opening a referenced file, Quick View, the file manager and the double-click.
#include "mainwin/Main.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "catalog/DirectoryListing.h"
#include "catalog/QtText.h"
#include "catalog/TNodeData.h"
#include "mainwin/MissingMarks.h"
#include "settings/Optionsf.h"
#include "shell/OpenWith.h"
#include "shell/ShellServices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>

#include <string>

namespace {

// The selected item, its data in CurData; an invalid index goes to the error box.
CatalogNode& takeSelected(CatalogTree& tree)
{
    CatalogNode& item = tree.Item(tree.SelectedIndex());
    // CurData is set before the callers test the file, so it stays on this item even when they
    // stop at a missing one.
    CurData = item.Data();
    return item;
}

} // namespace

// True needs data on the item, a state other than Unreachable and a file that exists, tested in
// that order so that the disk is asked last. A false answer has already been reported in the
// status bar and a box, so callers just return.
bool TMainForm::FileFound(const CatalogNode& item)
{
    const TNodeData* data = item.Data();
    // A disk that did not answer the check would hold the window here.
    if (data && Marks->stateOf(&item) != FileState::Unreachable && Shell().fileExists(data->Path.str()))
        return true;
    ShowStatus(tr("File not found: %1").arg(data ? PathString(data->Path.view()) : QString()));
    ShowMessage(tr("File not found."), tr("Attention"), MsgIcon::Warning);
    return false;
}

void TMainForm::IDM_FOpenClick()
{
    const CatalogNode& item = takeSelected(Tree);
    if (!FileFound(item))
        return;
    // Not null here, as FileFound returns false for an item without data.
    const TNodeData* data = item.Data();
    const std::string path = data->Path.str();
    // The chooser below comes up only when the default program could not be opened.
    if (Shell().openDefault(path))
        return;
    ChooseAndOpen(path, this);
}

void TMainForm::IDM_QuickViewClick()
{
    const CatalogNode& item = takeSelected(Tree);
    if (!FileFound(item))
        return;
    const TNodeData* data = item.Data();
    // The name is captured by value, so the message does not depend on the item still being there
    // when the result arrives.
    Shell().quickView(data->Path.str(), this, [this, file = PathString(data->Path.str())](const QuickViewResult& r) {
        // Tested before the once-a-run flag, so a failure is reported each time.
        if (!r.failure.isEmpty()) {
            Guarded([&] {
                ShowMessage(tr("Quick View could not show %1: %2").arg(file, r.failure), tr("Attention"),
                            MsgIcon::Warning, MsgButtons::Ok, MsgAnswer::Ok, this);
            });
            return;
        }
        // Once a run is enough to say what is missing.
        if (r.found || m_toldNoPreviewer)
            return;
        // Set before the box opens, so that a result arriving meanwhile does not bring up a second
        // one.
        m_toldNoPreviewer = true;
        Guarded([this] {
            ShowMessage(tr("No previewer found. Quick View shows files in GNOME's previewer, Sushi "
                           "(package gnome-sushi), or in gloobus-preview; install one of them to "
                           "preview files."),
                        tr("Attention"), MsgIcon::Information, MsgButtons::Ok, MsgAnswer::Ok, this);
        });
    });
}

void TMainForm::IDM_FShowFolderClick()
{
    const CatalogNode& item = takeSelected(Tree);
    if (!FileFound(item))
        return;
    const std::string path = item.Data()->Path.str();
    Shell().showInFileManager(path, this, [this, path](bool shown) {
        if (shown)
            return;
        // A file manager that cannot select a file still shows its folder.
        const std::size_t slash = path.rfind('/');
        // "/home/a/b.txt" has its last slash at 7 and gives "/home/a"; "/b.txt" has it at 0, where
        // the cut would leave an empty text, so "/" is named; "b.txt" has none and falls back to
        // the current directory.
        const std::string folder = slash == std::string::npos ? CurrentDirectory()
                                   : slash == 0               ? std::string("/")
                                                              : path.substr(0, slash);
        Guarded([&] {
            if (!Shell().openFileManager(folder))
                ShowMessage(tr("Cannot launch the file manager"), tr("Error"), MsgIcon::Warning, MsgButtons::Ok,
                            MsgAnswer::Ok, this);
        });
    });
}

// The file is not looked up first, so the path of a missing one can be copied too.
void TMainForm::IDM_FCopyPathClick()
{
    const CatalogNode& item = takeSelected(Tree);
    QGuiApplication::clipboard()->setText(PathString(item.Data()->Path.str()));
}

void TMainForm::IDM_ExplorerClick()
{
    const QString program = OptionsForm->ExpEdit->text();
    // A program named in the options starts without arguments, so the current directory is passed
    // only to the default file manager.
    const bool started = program.isEmpty() ? Shell().openFileManager(CurrentDirectory())
                                           : Shell().startProgram(program, {});
    if (!started)
        ShowMessage(tr("Cannot launch the Explorer"), tr("Error"), MsgIcon::Warning);
}

void TMainForm::OutlineDblClick()
{
    const std::int32_t i = Tree.SelectedIndex();
    // Index 0 means that nothing is selected, and Item(0) would fail.
    if (i == 0)
        return;
    const TNodeData* data = Tree.Item(i).Data();
    // Only the value 1 counts here; other non-zero values come from catalogs written elsewhere.
    if (!data || data->IsFile != 1)
        return;
    // Both commands take the selection from the tree again and check the file themselves; for a
    // file, IDM_EditClick shows its properties in FileForm.
    if (OptionsForm->OpenRadioButton->isChecked())
        IDM_FOpenClick();
    else
        IDM_EditClick();
}
