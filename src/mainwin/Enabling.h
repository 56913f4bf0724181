#pragma once
// The one table that says which commands each event enables and disables.
#include <array>
#include <initializer_list>
#include <string_view>
#include <vector>

enum class EnableEvent {
    Startup,
    NewCatalog,
    OpenCommand,
    OpeningBeforeLoad,
    OpenedAfterLoad,
    Named,
    SelectionItem,
    SelectionEmpty,
    // The missing-file check's marks changed: some missing, or none.
    MarksFound,
    MarksNone,
    // The current item, with its mark: a missing file, another file, a folder.
    CurrentIsMissingFile,
    CurrentIsFile,
    CurrentIsFolder,
    // The history and the cut or copied item.
    UndoAvailable,
    UndoNone,
    RedoAvailable,
    RedoNone,
    PasteAvailable,
    PasteNone,
};

enum class PopupRule { Keep, None, ByItem };
enum class DropRule { Keep, Accept, Refuse };

struct EnablingRow {
    EnableEvent event;
    std::vector<std::string_view> enables;
    std::vector<std::string_view> disables;
    PopupRule popup;
    DropRule drops;
};

const EnablingRow& EnablingFor(EnableEvent event);
const std::vector<EnablingRow>& EnablingTable();
