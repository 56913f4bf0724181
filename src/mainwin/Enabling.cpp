/*
 * Holds, as data, what each event does to the commands, the popup menu and dropping, and looks up
 * the row for an event. Commands are named by strings, so a misspelt name is not caught when
 * compiling. No row lists a command on both sides, so the order in which its two lists are applied
 * makes no difference.
 */
#include "mainwin/Enabling.h"

#include <stdexcept>

// Rows build on each other. Opening a catalog takes two, OpeningBeforeLoad and OpenedAfterLoad,
// which together enable the six commands of NewCatalog plus IDM_Save and SaveSpeedItem.
// SelectionItem does not name IDM_Locate, IDM_FLocate or IDM_Relink; the three CurrentIs rows each
// name all three, so going from one to another leaves none of them in its old state. The Marks,
// Undo, Redo and Paste pairs mirror each other in the same way: a command added to one row of a
// pair belongs in the other too.
const std::vector<EnablingRow>& EnablingTable()
{
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid; the names are views of string literals, which live as long.
    static const std::vector<EnablingRow> table = {
        {EnableEvent::Startup,
         {},
         {"IDM_Save", "IDM_Saveas", "IDM_Folder", "IDM_Tools", "SaveSpeedItem", "PropsSpeedItem", "DeleteSpeedItem",
          "AddSpeedItem", "ReportSpeedItem", "IDM_Undo", "IDM_Redo", "UndoSpeedItem", "RedoSpeedItem", "IDM_Cut",
          "IDM_Copy", "IDM_Paste", "IDM_MoveUp", "IDM_MoveDown", "FindSpeedItem", "IDM_Locate", "IDM_FLocate",
          "IDM_Relink"},
         PopupRule::None, DropRule::Refuse},
        {EnableEvent::NewCatalog,
         {"IDM_Saveas", "IDM_Folder", "IDM_Tools", "AddSpeedItem", "ReportSpeedItem", "FindSpeedItem"},
         {"IDM_Save", "IDM_Delete", "IDM_Edit", "SaveSpeedItem", "PropsSpeedItem", "DeleteSpeedItem", "IDM_Undo",
          "IDM_Redo", "UndoSpeedItem", "RedoSpeedItem", "IDM_Cut", "IDM_Copy", "IDM_Paste", "IDM_MoveUp",
          "IDM_MoveDown", "IDM_Locate", "IDM_FLocate", "IDM_Relink"},
         PopupRule::None, DropRule::Keep},
        {EnableEvent::OpenCommand, {}, {}, PopupRule::None, DropRule::Keep},
        {EnableEvent::OpeningBeforeLoad, {"IDM_Tools", "ReportSpeedItem"}, {}, PopupRule::Keep, DropRule::Keep},
        {EnableEvent::OpenedAfterLoad,
         {"IDM_Save", "IDM_Saveas", "IDM_Folder", "SaveSpeedItem", "AddSpeedItem", "FindSpeedItem"},
         {},
         PopupRule::Keep, DropRule::Keep},
        {EnableEvent::Named, {"IDM_Save", "SaveSpeedItem"}, {}, PopupRule::Keep, DropRule::Keep},
        {EnableEvent::SelectionItem,
         {"IDM_Delete", "IDM_Edit", "PropsSpeedItem", "DeleteSpeedItem", "IDM_Cut", "IDM_Copy", "IDM_MoveUp",
          "IDM_MoveDown"},
         {},
         PopupRule::ByItem, DropRule::Accept},
        {EnableEvent::SelectionEmpty,
         {},
         {"IDM_Delete", "IDM_Edit", "PropsSpeedItem", "DeleteSpeedItem", "IDM_Cut", "IDM_Copy", "IDM_MoveUp",
          "IDM_MoveDown", "IDM_Locate", "IDM_FLocate", "IDM_Relink"},
         PopupRule::None, DropRule::Refuse},
        {EnableEvent::MarksFound,
         {"IDM_NextMissing", "IDM_PrevMissing", "IDM_RemoveMissing", "IDM_SearchMissing"},
         {},
         PopupRule::Keep, DropRule::Keep},
        {EnableEvent::MarksNone,
         {},
         {"IDM_NextMissing", "IDM_PrevMissing", "IDM_RemoveMissing", "IDM_SearchMissing"},
         PopupRule::Keep, DropRule::Keep},
        {EnableEvent::CurrentIsMissingFile, {"IDM_Locate", "IDM_FLocate"}, {"IDM_Relink"}, PopupRule::Keep, DropRule::Keep},
        {EnableEvent::CurrentIsFile, {}, {"IDM_Locate", "IDM_FLocate", "IDM_Relink"}, PopupRule::Keep, DropRule::Keep},
        {EnableEvent::CurrentIsFolder, {"IDM_Relink"}, {"IDM_Locate", "IDM_FLocate"}, PopupRule::Keep, DropRule::Keep},
        {EnableEvent::UndoAvailable, {"IDM_Undo", "UndoSpeedItem"}, {}, PopupRule::Keep, DropRule::Keep},
        {EnableEvent::UndoNone, {}, {"IDM_Undo", "UndoSpeedItem"}, PopupRule::Keep, DropRule::Keep},
        {EnableEvent::RedoAvailable, {"IDM_Redo", "RedoSpeedItem"}, {}, PopupRule::Keep, DropRule::Keep},
        {EnableEvent::RedoNone, {}, {"IDM_Redo", "RedoSpeedItem"}, PopupRule::Keep, DropRule::Keep},
        {EnableEvent::PasteAvailable, {"IDM_Paste"}, {}, PopupRule::Keep, DropRule::Keep},
        {EnableEvent::PasteNone, {}, {"IDM_Paste"}, PopupRule::Keep, DropRule::Keep},
    };
    return table;
}

const EnablingRow& EnablingFor(EnableEvent event)
{
    // The first row with the event wins, so a second one for the same event would never be
    // returned.
    for (const EnablingRow& row : EnablingTable())
        if (row.event == event)
            return row;
    // Reached only for an event without a row. OpenCommand therefore has one although both its
    // lists are empty, and a new EnableEvent value needs its row as well.
    throw std::logic_error("no enabling row");
}
