#pragma once
// What the tests of the file actions share: a file item, the properties dialog shown and closed.
#include "support/AppFixture.h"

#include "mainwin/Main.h"
#include "shell/Filef.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include <functional>

// One file item at the top level, made current.
inline CatalogNode* addFileItem(const std::string& path, const char* descr = "", std::uint8_t isFile = 1,
                                const std::string& text = "item")
{
    CatalogTree& t = MainForm->Tree;
    const std::int32_t i = t.AddChild(0, text, TNodeData{descr, isFile, path});
    CatalogNode* node = &t.Item(i);
    MainForm->SelectNode(node);
    MainForm->OutlineClick();
    return node;
}

// Shows the properties dialog for the current item, runs check on it, then closes it with Ok or Cancel.
inline void showProperties(const std::function<void(TFileForm*)>& check, bool ok = true)
{
    bool ran = false;
    AppFixture::whenModal([&](QWidget* w) {
        auto* form = qobject_cast<TFileForm*>(w);
        QVERIFY(form);
        ran = true;
        const QScopeGuard close([&] { (ok ? form->OkBitBtn : form->CancelBitBtn)->click(); });
        check(form);
    });
    FileForm->ShowModal();
    QVERIFY(ran);
}

// The colour in the middle of the picture a label shows; 0 for none.
inline QRgb centre(const QLabel* image)
{
    const QImage i = image->pixmap().toImage();
    return i.isNull() ? 0 : i.pixel(i.width() / 2, i.height() / 2);
}
