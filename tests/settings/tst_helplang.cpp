// The help in the user's language: which file is found for which locale, and
// that every shipped translation of the guide is in step with the English one.
#include "settings/InstalledFiles.h"
#include "support/LookupTree.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

QString readText(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString shippedHelp(const QString& lang)
{
    return readText(QStringLiteral(QLY_SOURCE_DIR "/data/") +
                    (lang.isEmpty() ? QStringLiteral("qly.hlp") : QStringLiteral("qly.%1.hlp").arg(lang)));
}

QStringList shippedLanguages() { return QStringLiteral(QLY_HELP_LANGUAGES).split(QLatin1Char(' ')); }

// The anchors in the order the guide gives them.
QStringList anchors(const QString& html)
{
    QStringList names;
    for (const auto& m : QRegularExpression(QStringLiteral("<a\\s+(?:name|id)=\"([^\"]+)\"")).globalMatch(html))
        names << m.captured(1);
    return names;
}

QString plainText(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    // French sets its no-break spaces before ":", "?" and "!".
    return doc.toPlainText().replace(QChar(0x00A0), QLatin1Char(' '));
}

// The rows of translations/help-terms.md as (English, the term in lang); its
// header names each language's column, as "Deutsch (de)". Empty when there
// is no column for lang.
QList<std::pair<QString, QString>> glossary(const QString& lang)
{
    const QString code = QStringLiteral("(%1)").arg(lang);
    const QString md = readText(QStringLiteral(QLY_SOURCE_DIR "/translations/help-terms.md"));
    QList<std::pair<QString, QString>> rows;
    int column = -1;
    for (const QString& line : md.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("| ")))
            continue;
        const QStringList cells = line.split(QLatin1Char('|'));
        if (column < 0) { // the header
            for (int c = 1; c < cells.size(); ++c)
                if (cells[c].trimmed().endsWith(code))
                    column = c;
            if (column < 0)
                return {};
            continue;
        }
        rows.append({cells.value(1).trimmed(), cells.value(column).trimmed()});
    }
    return rows;
}

} // namespace

class TestHelpLanguage : public QObject {
    Q_OBJECT
private slots:
    void parseLanguage_data();
    void parseLanguage();
    void lookup_data();
    void lookup();
    void translationsInStep_data();
    void translationsInStep();
    void glossaryTermsAreUsed_data();
    void glossaryTermsAreUsed();
    void glossaryMatchesInterface_data();
    void glossaryMatchesInterface();
};

void TestHelpLanguage::parseLanguage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("source");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("variant");
    QTest::newRow("code") << "de" << false << "de" << "";
    QTest::newRow("as Qt gives it") << "de-AT" << false << "de" << "de_AT";
    QTest::newRow("with a script") << "sr-Latn-RS" << false << "sr" << "sr_Latn_RS";
    QTest::newRow("glibc's spelling") << "de_DE.UTF-8" << false << "de" << "de_DE";
    QTest::newRow("modifier") << "sr_RS@latin" << false << "sr" << "sr_RS";
    QTest::newRow("capitals") << "DE-at" << false << "de" << "de_at";
    QTest::newRow("three letters") << "ast-ES" << false << "ast" << "ast_ES";
    QTest::newRow("English") << "en" << true << "" << "";
    QTest::newRow("English of Britain") << "en_GB.UTF-8" << true << "" << "";
    QTest::newRow("C") << "C" << true << "" << "";
    QTest::newRow("C.UTF-8") << "C.UTF-8" << true << "" << "";
    QTest::newRow("POSIX") << "POSIX" << true << "" << "";
    QTest::newRow("empty") << "" << false << "" << "";
    QTest::newRow("a word") << "english" << false << "" << "";
    QTest::newRow("a path") << "../de" << false << "" << "";
    QTest::newRow("a path after the code") << "de_AT/../x" << false << "de" << "";
    QTest::newRow("a slash in the code") << "de/x" << false << "" << "";
}

void TestHelpLanguage::parseLanguage()
{
    QFETCH(QString, name);
    const UiLanguage l = ParseUiLanguage(name);
    QTEST(l.source, "source");
    QTEST(l.code, "code");
    QTEST(l.variant, "variant");
}

void TestHelpLanguage::lookup_data()
{
    QTest::addColumn<QStringList>("ui"); // as QLocale::uiLanguages() gives them
    QTest::addColumn<QStringList>("present"); // under a temporary directory holding prefix/ and work/
    QTest::addColumn<QString>("found");
    const QString share = QStringLiteral("prefix/share/quillery/");
    const QString en = share + QStringLiteral("qly.hlp"), de = share + QStringLiteral("qly.de.hlp"),
                  fr = share + QStringLiteral("qly.fr.hlp");
    const QStringList all{en, de, fr};
    QTest::newRow("de_DE") << QStringList{QStringLiteral("de-DE"), QStringLiteral("de")} << all << de;
    QTest::newRow("de_AT, as Qt gives it") << QStringList{QStringLiteral("de-AT"), QStringLiteral("de-Latn-AT")} << all << de;
    QTest::newRow("de_CH, POSIX form") << QStringList{QStringLiteral("de_CH")} << all << de;
    QTest::newRow("fr_CA") << QStringList{QStringLiteral("fr-CA"), QStringLiteral("fr")} << all << fr;
    QTest::newRow("en_US") << QStringList{QStringLiteral("en-US"), QStringLiteral("en")} << all << en;
    QTest::newRow("C") << QStringList{QStringLiteral("C")} << all << en;
    QTest::newRow("no languages") << QStringList{} << all << en;
    QTest::newRow("a language without help") << QStringList{QStringLiteral("it-IT"), QStringLiteral("it")} << all << en;
    QTest::newRow("German missing") << QStringList{QStringLiteral("de-DE")} << QStringList{en, fr} << en;
    QTest::newRow("the next language that has help") << QStringList{QStringLiteral("it"), QStringLiteral("fr")} << all
                                                     << fr;
    QTest::newRow("English before German") << QStringList{QStringLiteral("en-GB"), QStringLiteral("de")} << all << en;
    QTest::newRow("German anywhere before English in the current directory")
        << QStringList{QStringLiteral("de")} << QStringList{QStringLiteral("work/qly.hlp"), de} << de;
    QTest::newRow("the current directory first within a language")
        << QStringList{QStringLiteral("de")} << QStringList{QStringLiteral("work/qly.de.hlp"), de}
        << QStringLiteral("work/qly.de.hlp");
    QTest::newRow("beside the program") << QStringList{QStringLiteral("fr")}
                                        << QStringList{en, QStringLiteral("prefix/bin/qly.fr.hlp")}
                                        << QStringLiteral("prefix/bin/qly.fr.hlp");
    // A language that is not a plain code never becomes part of a path.
    QTest::newRow("not a language") << QStringList{QStringLiteral("../de"), QStringLiteral("de/x")}
                                    << all << en;
}

void TestHelpLanguage::lookup()
{
    QFETCH(QStringList, ui);
    QFETCH(QStringList, present);
    QFETCH(QString, found);
    const LookupTree tree(present);
    QVERIFY(tree.ok());
    const QStringList c = HelpFileCandidates(QStringLiteral("qly.hlp"), tree.programDir(), HelpLanguages(ui));
    const QString got = FindInstalledFile(c);
    if (got.startsWith(QStringLiteral(QLY_DATA_INSTALL_DIR "/")))
        QSKIP("a help file is installed where this build installs it");
    QCOMPARE(got, tree.path(found));
    // Only the help's own names are looked for, in the places the English one is.
    for (const QString& f : c) {
        QVERIFY2(QRegularExpression(QStringLiteral("/qly(\\.[a-z]{2,3})?\\.hlp$")).match(f).hasMatch(), qPrintable(f));
        QVERIFY2(c.contains(QFileInfo(f).absolutePath() + QStringLiteral("/qly.hlp")), qPrintable(f));
    }
}

void TestHelpLanguage::translationsInStep_data()
{
    QTest::addColumn<QString>("lang");
    for (const QString& lang : shippedLanguages())
        QTest::newRow(qPrintable(lang)) << lang;
}

// The program opens the guide at its anchors, so a translation keeps every one
// of them, in the same order, and every link of its own leads somewhere.
void TestHelpLanguage::translationsInStep()
{
    QFETCH(QString, lang);
    const QString english = shippedHelp(QString());
    const QString html = shippedHelp(lang);
    QVERIFY(!english.isEmpty());
    QVERIFY2(!html.isEmpty(), qPrintable(QStringLiteral("data/qly.%1.hlp is missing").arg(lang)));
    QVERIFY(html.contains(QStringLiteral("<html lang=\"%1\">").arg(lang)));
    QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));

    const QStringList own = anchors(html);
    const QStringList wanted = anchors(english);
    QStringList missing;
    for (const QString& a : wanted)
        if (!own.contains(a))
            missing << a;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("data/qly.%1.hlp lacks the sections of data/qly.hlp at %2: translate them")
                                               .arg(lang, missing.join(QStringLiteral(", ")))));
    QCOMPARE(own, wanted);
    for (const auto& m : QRegularExpression(QStringLiteral("href=\"#([^\"]+)\"")).globalMatch(html))
        QVERIFY2(own.contains(m.captured(1)), qPrintable(m.captured(1)));

    // The same structure: a lost closing tag or a dropped row shows here.
    const auto count = [](const QString& text, const QString& pattern, const char* tag) {
        return text.count(QRegularExpression(pattern.arg(QLatin1String(tag))));
    };
    const QString open = QStringLiteral("<%1[\\s>]"), close = QStringLiteral("</%1>");
    for (const char* tag : {"p", "ul", "ol", "li", "table", "tr", "td", "th", "h1", "h2", "h3", "pre", "a"}) {
        QVERIFY2(count(html, open, tag) == count(english, open, tag), tag);
        QVERIFY2(count(html, close, tag) == count(html, open, tag), tag);
    }
    for (const char* tag : {"b", "i"})
        QVERIFY2(count(html, open, tag) == count(html, close, tag), tag);

    // It parses to a guide of about the English one's length, in its own words.
    const QString text = plainText(html), englishText = plainText(english);
    QVERIFY(text.size() > englishText.size() * 8 / 10);
    QVERIFY(!text.contains(QStringLiteral("Getting started")));
    QVERIFY(!text.contains(QStringLiteral("Back to the contents")));
}

void TestHelpLanguage::glossaryTermsAreUsed_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("en") << QString();
    for (const QString& lang : shippedLanguages())
        QTest::newRow(qPrintable(lang)) << lang;
}

// The glossary tells the interface's translators which words the help uses
// for the program's captions, so each of its terms stands in that help.
void TestHelpLanguage::glossaryTermsAreUsed()
{
    QFETCH(QString, lang);
    const auto terms = glossary(lang.isEmpty() ? QStringLiteral("en") : lang);
    QVERIFY2(!terms.isEmpty(), qPrintable(QStringLiteral("no column for %1 in translations/help-terms.md").arg(lang)));
    const QString text = plainText(shippedHelp(lang));
    for (const auto& [english, term] : terms) {
        QVERIFY2(!term.isEmpty(), qPrintable(english));
        QVERIFY2(text.contains(term), qPrintable(term));
    }
}

void TestHelpLanguage::glossaryMatchesInterface_data() { translationsInStep_data(); }

// Where the interface's translation has a caption of the glossary, the
// glossary (and so the help) uses the same words.
void TestHelpLanguage::glossaryMatchesInterface()
{
    QFETCH(QString, lang);
    QFile ts(QStringLiteral(QLY_SOURCE_DIR "/translations/quillery_%1.ts").arg(lang));
    if (!ts.open(QIODevice::ReadOnly))
        QSKIP("no interface translation in this language");
    // A caption without its access letter, the colon or spaces of its label,
    // or the status tip after "|".
    const auto bare = [](QString caption) {
        caption.remove(QLatin1Char('&'));
        caption = caption.section(QLatin1Char('|'), 0, 0).simplified();
        while (caption.endsWith(QLatin1Char(':')))
            caption = caption.chopped(1).trimmed();
        return caption;
    };
    QHash<QString, QStringList> captions; // English caption: its translations
    QXmlStreamReader xml(&ts);
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = bare(xml.readElementText());
        } else if (xml.name() == QLatin1String("translation")) {
            const bool finished = xml.attributes().value(QStringLiteral("type")).isEmpty();
            const QString text = bare(xml.readElementText(QXmlStreamReader::SkipChildElements));
            if (finished && !text.isEmpty())
                captions[source] << text;
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QStringList differ;
    for (const auto& [english, term] : glossary(lang)) {
        const QStringList translated = captions.value(english);
        if (!translated.isEmpty() && !translated.contains(term))
            differ << QStringLiteral("%1: the glossary says \"%2\", the interface \"%3\"")
                          .arg(english, term, translated.join(QStringLiteral("\", \"")));
    }
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestHelpLanguage)
#include "tst_helplang.moc"
