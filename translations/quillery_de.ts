<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Catalog</name>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Describe</source>
        <translation>Beschreiben</translation>
    </message>
    <message>
        <source>Drop</source>
        <translation>Ablegen</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>A folder cannot be moved into its own branch.</source>
        <translation>Ein Ordner kann nicht in seinen eigenen Zweig verschoben werden.</translation>
    </message>
    <message>
        <source>Files cannot hold other items.</source>
        <translation>Dateien können keine anderen Einträge enthalten.</translation>
    </message>
    <message>
        <source>There it would be deeper than the catalog&apos;s limit of 256 levels.</source>
        <translation>Dort läge er tiefer als die Grenze des Katalogs von 256 Ebenen.</translation>
    </message>
    <message>
        <source>Invalid file format.</source>
        <translation>Ungültiges Dateiformat.</translation>
    </message>
    <message>
        <source>Wrong file version.</source>
        <translation>Falsche Dateiversion.</translation>
    </message>
    <message>
        <source>Invalid outline index</source>
        <translation>Ungültiger Gliederungsindex</translation>
    </message>
    <message>
        <source>Outline index not found</source>
        <translation>Gliederungsindex nicht gefunden</translation>
    </message>
    <message>
        <source>Maximum outline depth exceeded</source>
        <translation>Maximale Gliederungstiefe überschritten</translation>
    </message>
    <message>
        <source>it is the file of the open catalog</source>
        <translation>es ist die Datei des geöffneten Katalogs</translation>
    </message>
    <message>
        <source>it has been replaced since</source>
        <translation>sie wurde inzwischen ersetzt</translation>
    </message>
    <message>
        <source>Relink</source>
        <translation>Neu verknüpfen</translation>
    </message>
    <message>
        <source>A path longer than 255 bytes, or one holding a zero byte, cannot be kept.</source>
        <translation>Ein Pfad, der länger als 255 Byte ist oder ein Nullbyte enthält, kann nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>Ist ein Ordner</translation>
    </message>
    <message>
        <source>Is a named pipe</source>
        <translation>Ist eine benannte Pipe</translation>
    </message>
    <message>
        <source>Is a device</source>
        <translation>Ist ein Gerät</translation>
    </message>
    <message>
        <source>Is a socket</source>
        <translation>Ist ein Socket</translation>
    </message>
    <message>
        <source>Is not a regular file</source>
        <translation>Ist keine reguläre Datei</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Quillery keeps a catalog of virtual folders.</source>
        <translation>Quillery führt einen Katalog virtueller Ordner.</translation>
    </message>
    <message>
        <source>The catalog to open.</source>
        <translation>Der zu öffnende Katalog.</translation>
    </message>
    <message>
        <source>[FILE]</source>
        <translation>[DATEI]</translation>
    </message>
    <message>
        <source>Only one catalog can be opened.</source>
        <translation>Es kann nur ein Katalog geöffnet werden.</translation>
    </message>
    <message>
        <source>quillery: cannot make the folder %1
</source>
        <translation>quillery: der Ordner %1 kann nicht angelegt werden
</translation>
    </message>
    <message>
        <source>quillery: cannot enter %1: %2
</source>
        <translation>quillery: in %1 kann nicht gewechselt werden: %2
</translation>
    </message>
    <message>
        <source>Started from the desktop: work in the Quillery folder of your documents, and open FILE by its whole path.</source>
        <translation>Vom Desktop gestartet: im Ordner Quillery Ihrer Dokumente arbeiten und DATEI über ihren vollständigen Pfad öffnen.</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;. For a file whose name begins with &quot;-&quot;, use &quot;--&quot; or &quot;./&quot;: quillery ./%1</source>
        <translation>Unbekannte Option &apos;%1&apos;. Für eine Datei, deren Name mit &quot;-&quot; beginnt, &quot;--&quot; oder &quot;./&quot; verwenden: quillery ./%1</translation>
    </message>
</context>
<context>
    <name>DocumentRecovery</name>
    <message>
        <source>Quillery was not closed normally. Recover the unsaved changes to %1 from %2?</source>
        <translation>Quillery wurde nicht normal beendet. Die nicht gespeicherten Änderungen an %1 vom %2 wiederherstellen?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>The recovery copy of %1 cannot be written: %2. Save the catalog to keep the changes.</source>
        <translation>Die Wiederherstellungskopie von %1 kann nicht geschrieben werden: %2. Speichern Sie den Katalog, um die Änderungen zu behalten.</translation>
    </message>
    <message>
        <source>The recovery copy of %1 cannot be brought up to date: %2. The changes since its last copy are lost.</source>
        <translation>Die Wiederherstellungskopie von %1 kann nicht aktualisiert werden: %2. Die Änderungen seit ihrer letzten Kopie gehen verloren.</translation>
    </message>
    <message>
        <source>The recovery copy of %1 cannot be written: %2. Its unsaved changes are lost.</source>
        <translation>Die Wiederherstellungskopie von %1 kann nicht geschrieben werden: %2. Die nicht gespeicherten Änderungen gehen verloren.</translation>
    </message>
    <message>
        <source>its lock file cannot be made</source>
        <translation>ihre Sperrdatei kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Quillery was not closed normally. Recover unsaved changes from %1? The name of their catalog was not kept: they open as a new catalog.</source>
        <translation>Quillery wurde nicht normal beendet. Nicht gespeicherte Änderungen vom %1 wiederherstellen? Der Name ihres Katalogs ist nicht erhalten: Sie werden als neuer Katalog geöffnet.</translation>
    </message>
    <message>
        <source>Quillery was not closed normally. Recover the unsaved changes to %1 from %2? %1 has been changed since then.</source>
        <translation>Quillery wurde nicht normal beendet. Die nicht gespeicherten Änderungen an %1 vom %2 wiederherstellen? %1 wurde seitdem geändert.</translation>
    </message>
</context>
<context>
    <name>Form</name>
    <message>
        <source>O&amp;k</source>
        <translation>O&amp;K</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>HelpViewer</name>
    <message>
        <source>Cannot find the help file %1</source>
        <translation>Die Hilfedatei %1 wurde nicht gefunden</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Quillery Help</source>
        <translation>Quillery-Hilfe</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>&amp;Forward</source>
        <translation>&amp;Vor</translation>
    </message>
    <message>
        <source>F&amp;ind…</source>
        <translation>&amp;Suchen…</translation>
    </message>
    <message>
        <source>Find in this page:</source>
        <translation>Auf dieser Seite suchen:</translation>
    </message>
    <message>
        <source>&amp;Previous</source>
        <translation>V&amp;orheriger</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>&amp;Nächster</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
</context>
<context>
    <name>MsgBox</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Frage</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>OffThread</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Wird abgebrochen...</translation>
    </message>
</context>
<context>
    <name>OpenWithDialog</name>
    <message>
        <source>Open with</source>
        <translation>Öffnen mit</translation>
    </message>
    <message>
        <source>Choose the program to open &quot;%1&quot; with:</source>
        <translation>Wählen Sie das Programm, mit dem „%1“ geöffnet werden soll:</translation>
    </message>
    <message>
        <source>Search programs</source>
        <translation>Programme suchen</translation>
    </message>
    <message>
        <source>Other programs</source>
        <translation>Andere Programme</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Programs</source>
        <translation>Programme</translation>
    </message>
</context>
<context>
    <name>OutlineModel</name>
    <message>
        <source>File not found: %1</source>
        <translation>Datei nicht gefunden: %1</translation>
    </message>
    <message>
        <source>Not reachable: %1</source>
        <translation>Nicht erreichbar: %1</translation>
    </message>
    <message>
        <source>Missing file</source>
        <translation>Fehlende Datei</translation>
    </message>
    <message>
        <source>File not reachable</source>
        <translation>Datei nicht erreichbar</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Folder with missing files</source>
        <translation>Ordner mit fehlenden Dateien</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>%1, level %2</source>
        <translation>%1, Ebene %2</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Folder on disk: %1</source>
        <translation>Ordner auf dem Datenträger: %1</translation>
    </message>
    <message>
        <source>Folder on disk</source>
        <translation>Ordner auf dem Datenträger</translation>
    </message>
</context>
<context>
    <name>Quillery</name>
    <message>
        <source>The program stopped while writing %1. Its previous contents have been restored.</source>
        <translation>Das Programm wurde beim Schreiben von %1 beendet. Der vorherige Inhalt wurde wiederhergestellt.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>The program stopped while writing %1, and its previous contents could not be restored: %2. They are kept in %3.</source>
        <translation>Das Programm wurde beim Schreiben von %1 beendet, und der vorherige Inhalt konnte nicht wiederhergestellt werden: %2. Er bleibt in %3.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>SearchMissingForm</name>
    <message>
        <source>Search for Missing Files</source>
        <translation>Fehlende Dateien suchen</translation>
    </message>
    <message>
        <source>&amp;Look in:</source>
        <translation>Suchen &amp;in:</translation>
    </message>
    <message>
        <source>&amp;Browse…</source>
        <translation>&amp;Durchsuchen…</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>Also search &amp;other disks mounted in this folder</source>
        <translation>Auch &amp;andere in diesem Ordner eingehängte Laufwerke durchsuchen</translation>
    </message>
    <message>
        <source>Missing file</source>
        <translation>Fehlende Datei</translation>
    </message>
    <message>
        <source>Found at</source>
        <translation>Gefunden unter</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) are missing. Choose a folder to search in.</source>
        <translation>
            <numerusform>%Ln Datei fehlt. Wählen Sie einen Ordner, in dem gesucht werden soll.</numerusform>
            <numerusform>%Ln Dateien fehlen. Wählen Sie einen Ordner, in dem gesucht werden soll.</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Relink</source>
        <translation>&amp;Neu verknüpfen</translation>
    </message>
    <message>
        <source>Look In</source>
        <translation>Suchen in</translation>
    </message>
    <message>
        <source>Choose a folder to search in.
%1</source>
        <translation>Wählen Sie einen Ordner, in dem gesucht werden soll.
%1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Searched %1 files…</source>
        <translation>%1 Dateien durchsucht…</translation>
    </message>
    <message>
        <source>The search was cancelled.</source>
        <translation>Die Suche wurde abgebrochen.</translation>
    </message>
    <message numerus="yes">
        <source>Searched %1 files: found %2 of %Ln missing file(s).</source>
        <translation>
            <numerusform>%1 Dateien durchsucht: %2 von %Ln fehlenden Datei gefunden.</numerusform>
            <numerusform>%1 Dateien durchsucht: %2 von %Ln fehlenden Dateien gefunden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln folder(s) could not be read.</source>
        <translation>
            <numerusform>%Ln Ordner konnte nicht gelesen werden.</numerusform>
            <numerusform>%Ln Ordner konnten nicht gelesen werden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln files of this name were found; the best are listed.</source>
        <translation>
            <numerusform>%Ln Datei dieses Namens wurde gefunden.</numerusform>
            <numerusform>%Ln Dateien dieses Namens wurden gefunden; die besten sind aufgeführt.</numerusform>
        </translation>
    </message>
    <message>
        <source>Found under a name that differs in case.</source>
        <translation>Unter einem Namen mit anderer Groß- und Kleinschreibung gefunden.</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Achtung</translation>
    </message>
</context>
<context>
    <name>ShortEdit</name>
    <message>
        <source>The text is longer than 255 bytes. Please shorten it.</source>
        <translation>Der Text ist länger als 255 Byte. Bitte kürzen Sie ihn.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>TAboutForm</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>Kontakt</translation>
    </message>
    <message>
        <source>Project:</source>
        <translation>Projekt:</translation>
    </message>
    <message>
        <source>Authors:</source>
        <translation>Autoren:</translation>
    </message>
    <message>
        <source>The Quillery developers</source>
        <translation>Die Quillery-Entwickler</translation>
    </message>
    <message>
        <source>Licence:</source>
        <translation>Lizenz:</translation>
    </message>
    <message>
        <source>MIT, see License...</source>
        <translation>MIT, siehe Lizenz...</translation>
    </message>
    <message>
        <source>O&amp;k</source>
        <translation>O&amp;K</translation>
    </message>
    <message>
        <source>&amp;License...</source>
        <translation>&amp;Lizenz...</translation>
    </message>
    <message>
        <source>License.txt not found</source>
        <translation>License.txt wurde nicht gefunden</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Quillery icon</source>
        <translation>Quillery-Symbol</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>TAddForm</name>
    <message>
        <source> Mode </source>
        <translation> Modus </translation>
    </message>
    <message>
        <source> Add</source>
        <translation> Hinzufügen</translation>
    </message>
    <message>
        <source>Add child</source>
        <translation>Als Unterordner hinzufügen</translation>
    </message>
    <message>
        <source>Add new folder </source>
        <translation>Neuen Ordner hinzufügen</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Kein Speicher mehr frei</translation>
    </message>
    <message>
        <source>quillery: cannot show its window: no display is set (DISPLAY and WAYLAND_DISPLAY are empty).</source>
        <translation>quillery: Das Fenster kann nicht gezeigt werden: Es ist keine Anzeige eingestellt (DISPLAY und WAYLAND_DISPLAY sind leer).</translation>
    </message>
    <message>
        <source>quillery: cannot show its window: the display could not be opened (DISPLAY &quot;%1&quot;, WAYLAND_DISPLAY &quot;%2&quot;).</source>
        <translation>quillery: Das Fenster kann nicht gezeigt werden: Die Anzeige ließ sich nicht öffnen (DISPLAY „%1“, WAYLAND_DISPLAY „%2“).</translation>
    </message>
</context>
<context>
    <name>TEditForm</name>
    <message>
        <source>Folder properties</source>
        <translation>Ordnereigenschaften</translation>
    </message>
</context>
<context>
    <name>TFileForm</name>
    <message>
        <source>File properties</source>
        <translation>Dateieigenschaften</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Path  :</source>
        <translation>Pfad  :</translation>
    </message>
    <message>
        <source>Date  :</source>
        <translation>Datum :</translation>
    </message>
    <message>
        <source>Size   :</source>
        <translation>Größe :</translation>
    </message>
    <message>
        <source> Opening  application </source>
        <translation> Öffnende Anwendung </translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>O&amp;k</source>
        <translation>O&amp;K</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>Unregistered</source>
        <translation>Nicht registriert</translation>
    </message>
    <message>
        <source>Absent</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>File type icon</source>
        <translation>Symbol des Dateityps</translation>
    </message>
    <message>
        <source>The file&apos;s type</source>
        <translation>Der Typ der Datei</translation>
    </message>
    <message>
        <source>Application icon</source>
        <translation>Anwendungssymbol</translation>
    </message>
    <message>
        <source>The application that opens the file</source>
        <translation>Die Anwendung, die die Datei öffnet</translation>
    </message>
</context>
<context>
    <name>TFindBar</name>
    <message>
        <source>Close the find bar</source>
        <translation>Suchleiste schließen</translation>
    </message>
    <message>
        <source>Fi&amp;nd:</source>
        <translation>&amp;Suchen:</translation>
    </message>
    <message>
        <source>Names, descriptions and paths</source>
        <translation>Namen, Beschreibungen und Pfade</translation>
    </message>
    <message>
        <source>Previous match (Shift+F3)</source>
        <translation>Vorheriger Treffer (Umschalt+F3)</translation>
    </message>
    <message>
        <source>Next match (F3)</source>
        <translation>Nächster Treffer (F3)</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Suche läuft…</translation>
    </message>
    <message>
        <source>No match</source>
        <translation>Kein Treffer</translation>
    </message>
    <message numerus="yes">
        <source>%Ln match(es)</source>
        <translation>
            <numerusform>%Ln Treffer</numerusform>
            <numerusform>%Ln Treffer</numerusform>
        </translation>
    </message>
    <message>
        <source>Continued from the top</source>
        <translation>Oben fortgesetzt</translation>
    </message>
    <message>
        <source>Continued from the bottom</source>
        <translation>Unten fortgesetzt</translation>
    </message>
    <message>
        <source>Find bar</source>
        <translation>Suchleiste</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Finds the words typed in names, descriptions and paths</source>
        <translation>Sucht die eingegebenen Wörter in Namen, Beschreibungen und Pfaden</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Previous match</source>
        <translation>Vorheriger Treffer</translation>
    </message>
    <message>
        <source>Next match</source>
        <translation>Nächster Treffer</translation>
    </message>
    <message>
        <source>How many items match</source>
        <translation>Wie viele Einträge passen</translation>
    </message>
    <message>
        <source>What the search has to say</source>
        <translation>Was die Suche meldet</translation>
    </message>
    <message>
        <source>Show only &amp;matches</source>
        <translation>Nur &amp;Treffer zeigen</translation>
    </message>
    <message>
        <source>Hides the items that do not match</source>
        <translation>Blendet die Einträge aus, die nicht passen</translation>
    </message>
    <message>
        <source>What of the current item matched</source>
        <translation>Was am aktuellen Eintrag gefunden wurde</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>In the name</source>
        <translation>Im Namen</translation>
    </message>
    <message>
        <source>In the description</source>
        <translation>In der Beschreibung</translation>
    </message>
    <message>
        <source>In the path: %1</source>
        <translation>Im Pfad: %1</translation>
    </message>
</context>
<context>
    <name>TFolderForm</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>O&amp;k</source>
        <translation>O&amp;K</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>TInfoForm</name>
    <message>
        <source>%1 Mb</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informationen</translation>
    </message>
    <message>
        <source>Folders :</source>
        <translation>Ordner :</translation>
    </message>
    <message>
        <source>Files     :</source>
        <translation>Dateien :</translation>
    </message>
    <message>
        <source>Missing :</source>
        <translation>Fehlend :</translation>
    </message>
    <message>
        <source>Size     :</source>
        <translation>Größe :</translation>
    </message>
    <message>
        <source> Free system resources </source>
        <translation> Freie Systemressourcen </translation>
    </message>
    <message>
        <source>Kernel: </source>
        <translation>Kernel: </translation>
    </message>
    <message>
        <source>User:</source>
        <translation>Benutzer:</translation>
    </message>
    <message>
        <source>GDI:</source>
        <translation>GDI:</translation>
    </message>
    <message>
        <source> Current disk </source>
        <translation> Aktueller Datenträger </translation>
    </message>
    <message>
        <source>Total space:</source>
        <translation>Gesamtplatz:</translation>
    </message>
    <message>
        <source>Free space :</source>
        <translation>Freier Platz :</translation>
    </message>
    <message>
        <source>O&amp;k</source>
        <translation>O&amp;K</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>The recovery copy of %1 cannot be read. It is kept in %2.</source>
        <translation>Die Wiederherstellungskopie von %1 kann nicht gelesen werden. Sie bleibt in %2.</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>Änderungen an %1 speichern?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Cannot open %1: its name is longer than 255 bytes.</source>
        <translation>%1 kann nicht geöffnet werden: der Name ist länger als 255 Byte.</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Achtung</translation>
    </message>
    <message>
        <source>%1 (missing)</source>
        <translation>%1 (fehlt)</translation>
    </message>
    <message>
        <source>No recent catalogs</source>
        <translation>Keine zuletzt geöffneten Kataloge</translation>
    </message>
    <message>
        <source>&amp;Clear list</source>
        <translation>Liste &amp;leeren</translation>
    </message>
    <message>
        <source>The catalog %1 is no longer there; it is taken off the list.</source>
        <translation>Der Katalog %1 ist nicht mehr vorhanden; er wird aus der Liste entfernt.</translation>
    </message>
    <message>
        <source>%1 was deleted or renamed by another program.</source>
        <translation>%1 wurde von einem anderen Programm gelöscht oder umbenannt.</translation>
    </message>
    <message>
        <source>%1 was changed by another program. Saving will ask before overwriting it.</source>
        <translation>%1 wurde von einem anderen Programm geändert. Beim Speichern wird vor dem Überschreiben nachgefragt.</translation>
    </message>
    <message>
        <source>%1 was changed by another program, but could not be read again: %2</source>
        <translation>%1 wurde von einem anderen Programm geändert, konnte aber nicht neu gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 is open in another Quillery window. Open it here too?</source>
        <translation>%1 ist in einem anderen Quillery-Fenster geöffnet. Auch hier öffnen?</translation>
    </message>
    <message>
        <source>%1 cannot be opened: it would take about %2 of memory, and only %3 is available.</source>
        <translation>%1 kann nicht geöffnet werden: es würde etwa %2 Arbeitsspeicher brauchen, und nur %3 ist frei.</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>%1 wird geöffnet...</translation>
    </message>
    <message>
        <source>%1 was changed by another program and has been read again.</source>
        <translation>%1 wurde von einem anderen Programm geändert und neu gelesen.</translation>
    </message>
    <message>
        <source>%1 was changed by another program since it was opened. Overwrite it?</source>
        <translation>%1 wurde seit dem Öffnen von einem anderen Programm geändert. Überschreiben?</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>%1 wird gespeichert...</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Recent catalogs</source>
        <translation>&amp;Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;as...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Information...</source>
        <translation>&amp;Informationen...</translation>
    </message>
    <message>
        <source>E&amp;xplorer...</source>
        <translation>Datei&amp;manager...</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Add &amp;folder...</source>
        <translation>Ordner &amp;hinzufügen...</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Properties...</source>
        <translation>&amp;Eigenschaften...</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>P&amp;aste</source>
        <translation>E&amp;infügen</translation>
    </message>
    <message>
        <source>Mo&amp;ve up</source>
        <translation>Nach o&amp;ben</translation>
    </message>
    <message>
        <source>Move do&amp;wn</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>Fi&amp;nd…</source>
        <translation>&amp;Suchen…</translation>
    </message>
    <message>
        <source>Find ne&amp;xt</source>
        <translation>&amp;Nächster Treffer</translation>
    </message>
    <message>
        <source>Find pr&amp;evious</source>
        <translation>&amp;Vorheriger Treffer</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>E&amp;xtras</translation>
    </message>
    <message>
        <source>&amp;Report...</source>
        <translation>&amp;Bericht...</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;General...</source>
        <translation>&amp;Allgemein...</translation>
    </message>
    <message>
        <source>&amp;?</source>
        <translation>&amp;?</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>Ü&amp;ber...</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Quick View</source>
        <translation>&amp;Schnellansicht</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Create new file</source>
        <translation>Neue Datei anlegen</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Open qly-file</source>
        <translation>qly-Datei öffnen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save current qly-file</source>
        <translation>Aktuelle qly-Datei speichern</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Add folder</source>
        <translation>Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Add new folder|</source>
        <translation>Neuen Ordner hinzufügen|</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Delete current folder/file|</source>
        <translation>Aktuellen Ordner bzw. aktuelle Datei löschen|</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>Show properties|</source>
        <translation>Eigenschaften zeigen|</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Find in the catalog|</source>
        <translation>Im Katalog suchen|</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>Generate report|</source>
        <translation>Bericht erstellen|</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Options|</source>
        <translation>Optionen|</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Help|</source>
        <translation>Hilfe|</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>&amp;Check files</source>
        <translation>Dateien &amp;prüfen</translation>
    </message>
    <message>
        <source>Next &amp;missing</source>
        <translation>Nächste &amp;fehlende Datei</translation>
    </message>
    <message>
        <source>Pre&amp;vious missing</source>
        <translation>&amp;Vorherige fehlende Datei</translation>
    </message>
    <message>
        <source>Checking files… %1%</source>
        <translation>Dateien werden geprüft… %1 %</translation>
    </message>
    <message>
        <source>1 file missing</source>
        <translation>1 Datei fehlt</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln file(s) missing</source>
        <translation>
            <numerusform>%1 von %Ln Datei fehlen</numerusform>
            <numerusform>%1 von %Ln Dateien fehlen</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 “%2”</source>
        <extracomment>An undo step: the command (Delete, Move, Rename...) and the item&apos;s name</extracomment>
        <translation>%1 „%2“</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>&amp;Rückgängig: %1</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Rückgängig: %1</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>&amp;Wiederherstellen: %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Wiederherstellen: %1</translation>
    </message>
    <message>
        <source>Cannot add to the file!</source>
        <translation>Zu einer Datei kann nichts hinzugefügt werden!</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Deleting %1</source>
        <translation>Löschen: %1</translation>
    </message>
    <message>
        <source>Are you sure to delete this file?</source>
        <translation>Möchten Sie diese Datei wirklich löschen?</translation>
    </message>
    <message>
        <source>Are you sure to delete this folder?</source>
        <translation>Möchten Sie diesen Ordner wirklich löschen?</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... und %1 weitere</translation>
    </message>
    <message>
        <source>Select a folder to drop the files into.</source>
        <translation>Wählen Sie einen Ordner, in dem die Dateien abgelegt werden sollen.</translation>
    </message>
    <message>
        <source>Cannot drop to the file!</source>
        <translation>In einer Datei kann nichts abgelegt werden!</translation>
    </message>
    <message>
        <source>Not added, because the path is longer than 255 bytes:
%1</source>
        <translation>Nicht hinzugefügt, weil der Pfad länger als 255 Byte ist:
%1</translation>
    </message>
    <message>
        <source>Not added, because the path holds a zero byte:
%1</source>
        <translation>Nicht hinzugefügt, weil der Pfad ein Nullbyte enthält:
%1</translation>
    </message>
    <message numerus="yes">
        <source>Only files of this computer can be added; %n of the dropped items was left out.</source>
        <translation>
            <numerusform>Nur Dateien dieses Computers können hinzugefügt werden; %n der abgelegten Einträge wurde ausgelassen.</numerusform>
            <numerusform>Nur Dateien dieses Computers können hinzugefügt werden; %n der abgelegten Einträge wurden ausgelassen.</numerusform>
        </translation>
    </message>
    <message>
        <source>File not found.
%1</source>
        <translation>Datei nicht gefunden.
%1</translation>
    </message>
    <message>
        <source>No previewer found. Quick View shows files in GNOME&apos;s previewer, Sushi (package gnome-sushi), or in gloobus-preview; install one of them to preview files.</source>
        <translation>Keine Vorschau gefunden. Die Schnellansicht zeigt Dateien in der Vorschau von GNOME, Sushi (Paket gnome-sushi), oder in gloobus-preview; installieren Sie eines davon, um Dateien anzusehen.</translation>
    </message>
    <message>
        <source>Cannot launch the Explorer</source>
        <translation>Der Dateimanager kann nicht gestartet werden</translation>
    </message>
    <message numerus="yes">
        <source>Drop %n file(s)</source>
        <translation>
            <numerusform>%n Datei ablegen</numerusform>
            <numerusform>%n Dateien ablegen</numerusform>
        </translation>
    </message>
    <message>
        <source>Menu bar</source>
        <translation>Menüleiste</translation>
    </message>
    <message>
        <source>Speed bar</source>
        <translation>Symbolleiste</translation>
    </message>
    <message>
        <source>More buttons</source>
        <translation>Weitere Knöpfe</translation>
    </message>
    <message>
        <source>Catalog</source>
        <translation>Katalog</translation>
    </message>
    <message>
        <source>The folders and files of the catalog</source>
        <translation>Die Ordner und Dateien des Katalogs</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>The description of the current item</source>
        <translation>Die Beschreibung des aktuellen Eintrags</translation>
    </message>
    <message>
        <source>The current item&apos;s place in the catalog</source>
        <translation>Der Ort des aktuellen Eintrags im Katalog</translation>
    </message>
    <message>
        <source>Divider between the tree and the description</source>
        <translation>Trenner zwischen Baum und Beschreibung</translation>
    </message>
    <message>
        <source>No current item</source>
        <translation>Kein aktueller Eintrag</translation>
    </message>
    <message>
        <source>Status bar</source>
        <translation>Statusleiste</translation>
    </message>
    <message>
        <source>What the check of the files found</source>
        <translation>Was die Prüfung der Dateien ergab</translation>
    </message>
    <message>
        <source>Checking files</source>
        <translation>Dateien werden geprüft</translation>
    </message>
    <message numerus="yes">
        <source>Relink %n file(s)</source>
        <translation>
            <numerusform>%n Datei neu verknüpfen</numerusform>
            <numerusform>%n Dateien neu verknüpfen</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Locate…</source>
        <translation>&amp;Datei finden…</translation>
    </message>
    <message>
        <source>Relin&amp;k folder…</source>
        <translation>Ordner neu ver&amp;knüpfen…</translation>
    </message>
    <message>
        <source>Locate %1</source>
        <translation>%1 finden</translation>
    </message>
    <message>
        <source>The file dialog cannot give back the name of this file exactly as the disk stores it, so the reference would name another file. Rename the file, then try again.
%1</source>
        <translation>Der Dateidialog kann den Namen dieser Datei nicht genau so zurückgeben, wie er auf dem Datenträger steht; der Verweis würde daher eine andere Datei nennen. Benennen Sie die Datei um und versuchen Sie es erneut.
%1</translation>
    </message>
    <message>
        <source>Relinking files…</source>
        <translation>Dateien werden neu verknüpft…</translation>
    </message>
    <message>
        <source>Looking for other moved files…</source>
        <translation>Weitere verschobene Dateien werden gesucht…</translation>
    </message>
    <message numerus="yes">
        <source>%Ln other missing file(s) were found under %1. Relink them too?</source>
        <translation>
            <numerusform>%Ln weitere fehlende Datei wurde unter %1 gefunden. Auch sie neu verknüpfen?</numerusform>
            <numerusform>%Ln weitere fehlende Dateien wurden unter %1 gefunden. Auch sie neu verknüpfen?</numerusform>
        </translation>
    </message>
    <message>
        <source>Not relinked, because the path is longer than 255 bytes:
%1</source>
        <translation>Nicht neu verknüpft, weil der Pfad länger als 255 Byte ist:
%1</translation>
    </message>
    <message>
        <source>Rem&amp;ove missing…</source>
        <translation>Fehlende Dateien &amp;entfernen…</translation>
    </message>
    <message numerus="yes">
        <source>Remove %Ln missing file reference(s) from the catalog?</source>
        <translation>
            <numerusform>%Ln fehlenden Dateiverweis aus dem Katalog entfernen?</numerusform>
            <numerusform>%Ln fehlende Dateiverweise aus dem Katalog entfernen?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Remove %Ln missing file(s)</source>
        <translation>
            <numerusform>%Ln fehlende Datei entfernen</numerusform>
            <numerusform>%Ln fehlende Dateien entfernen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Are you sure to delete this folder and the %Ln hidden item(s) in it?</source>
        <translation>
            <numerusform>Möchten Sie diesen Ordner und den %Ln ausgeblendeten Eintrag darin wirklich löschen?</numerusform>
            <numerusform>Möchten Sie diesen Ordner und die %Ln ausgeblendeten Einträge darin wirklich löschen?</numerusform>
        </translation>
    </message>
    <message>
        <source>File not found: %1</source>
        <translation>Datei nicht gefunden: %1</translation>
    </message>
    <message>
        <source>File not found.</source>
        <translation>Datei nicht gefunden.</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Add a folder with Edit, Add folder... (%1), then drop files onto the folder from your file manager.</source>
        <translation>Fügen Sie mit Bearbeiten, Ordner hinzufügen... (%1) einen Ordner hinzu und ziehen Sie dann Dateien aus Ihrem Dateimanager auf den Ordner.</translation>
    </message>
    <message>
        <source>Start a new catalog with File, New (%1) or open one with File, Open... (%2).</source>
        <translation>Beginnen Sie mit Datei, Neu (%1) einen neuen Katalog oder öffnen Sie einen mit Datei, Öffnen... (%2).</translation>
    </message>
    <message>
        <source>Quick View could not show %1: %2</source>
        <translation>Die Schnellansicht konnte %1 nicht zeigen: %2</translation>
    </message>
    <message>
        <source>Searc&amp;h for missing files…</source>
        <translation>Fehlende Dateien &amp;suchen…</translation>
    </message>
    <message>
        <source>Show in &amp;folder</source>
        <translation>Im &amp;Ordner zeigen</translation>
    </message>
    <message>
        <source>&amp;Copy path</source>
        <translation>&amp;Pfad kopieren</translation>
    </message>
    <message>
        <source>Cannot launch the file manager</source>
        <translation>Der Dateimanager kann nicht gestartet werden</translation>
    </message>
</context>
<context>
    <name>TOpenForm</name>
    <message>
        <source>Open file</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>In %1</source>
        <translation>In %1</translation>
    </message>
    <message>
        <source>&amp;Browse…</source>
        <translation>&amp;Durchsuchen…</translation>
    </message>
    <message>
        <source>Select a catalog to open.</source>
        <translation>Wählen Sie einen Katalog zum Öffnen.</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Achtung</translation>
    </message>
    <message>
        <source>Open catalog</source>
        <translation>Katalog öffnen</translation>
    </message>
    <message>
        <source>Quillery catalogs (*.qly)</source>
        <translation>Quillery-Kataloge (*.qly)</translation>
    </message>
    <message>
        <source>Select the file to open (*.qly)</source>
        <translation>Wählen Sie die zu öffnende Datei (*.qly)</translation>
    </message>
    <message>
        <source>Catalogs</source>
        <translation>Kataloge</translation>
    </message>
</context>
<context>
    <name>TOptionsForm</name>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source> Auto-open last QLY file </source>
        <translation> Letzte QLY-Datei automatisch öffnen </translation>
    </message>
    <message>
        <source>Program to use instead of Explorer</source>
        <translation>Programm statt des Dateimanagers</translation>
    </message>
    <message>
        <source> Double-click on file </source>
        <translation> Doppelklick auf eine Datei </translation>
    </message>
    <message>
        <source> Open file</source>
        <translation> Datei öffnen</translation>
    </message>
    <message>
        <source> Show properties</source>
        <translation> Eigenschaften zeigen</translation>
    </message>
    <message>
        <source>O&amp;k</source>
        <translation>O&amp;K</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Cannot open options.dat</source>
        <translation>options.dat kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Cannot write %1: %2.</source>
        <translation>%1 kann nicht geschrieben werden: %2.</translation>
    </message>
</context>
<context>
    <name>TRDoneForm</name>
    <message>
        <source>Report message</source>
        <translation>Berichtsmeldung</translation>
    </message>
    <message>
        <source>The report has been successfully generated.</source>
        <translation>Der Bericht wurde erfolgreich erstellt.</translation>
    </message>
    <message>
        <source>O&amp;k</source>
        <translation>O&amp;K</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
</context>
<context>
    <name>TRelinkForm</name>
    <message>
        <source>Relink folder “%1”</source>
        <translation>Ordner „%1“ neu verknüpfen</translation>
    </message>
    <message>
        <source>&amp;Old folder:</source>
        <translation>Alter &amp;Ordner:</translation>
    </message>
    <message>
        <source>&amp;New folder:</source>
        <translation>&amp;Neuer Ordner:</translation>
    </message>
    <message>
        <source>&amp;Browse…</source>
        <translation>&amp;Durchsuchen…</translation>
    </message>
    <message>
        <source>&amp;Relink</source>
        <translation>&amp;Verknüpfen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Counting the references in this folder…</source>
        <translation>Verweise in diesem Ordner werden gezählt…</translation>
    </message>
    <message>
        <source>This folder holds no file references.</source>
        <translation>Dieser Ordner enthält keine Dateiverweise.</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln reference(s) in this folder would change</source>
        <translation>
            <numerusform>%1 von %Ln Verweis in diesem Ordner würde sich ändern</numerusform>
            <numerusform>%1 von %Ln Verweisen in diesem Ordner würden sich ändern</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln would be longer than 255 bytes and stay as they are.</source>
        <translation>
            <numerusform>%Ln Verweis wäre länger als 255 Byte und bleibt unverändert.</numerusform>
            <numerusform>%Ln Verweise wären länger als 255 Byte und bleiben unverändert.</numerusform>
        </translation>
    </message>
    <message>
        <source>New folder</source>
        <translation>Neuer Ordner</translation>
    </message>
    <message>
        <source>Both folders must be full paths, starting with “/”.</source>
        <translation>Beide Ordner müssen vollständige Pfade sein, die mit „/“ beginnen.</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Achtung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Relink only those &amp;found in the new folder</source>
        <translation>Nur die im neuen Ordner &amp;gefundenen neu verknüpfen</translation>
    </message>
    <message>
        <source>Relink &amp;all of them</source>
        <translation>A&amp;lle neu verknüpfen</translation>
    </message>
    <message>
        <source>Looking for the files in the new folder… %1%</source>
        <translation>Die Dateien werden im neuen Ordner gesucht… %1 %</translation>
    </message>
    <message>
        <source>The disk of the new folder is not mounted, so the files cannot be looked for there.</source>
        <translation>Der Datenträger des neuen Ordners ist nicht eingehängt, daher können die Dateien dort nicht gesucht werden.</translation>
    </message>
    <message>
        <source>The new folder does not answer, so the files cannot be looked for there.</source>
        <translation>Der neue Ordner antwortet nicht, daher können die Dateien dort nicht gesucht werden.</translation>
    </message>
    <message>
        <source>Found in the new folder: %1 of %2.</source>
        <translation>Im neuen Ordner gefunden: %1 von %2.</translation>
    </message>
    <message>
        <source>The new folder does not exist.</source>
        <translation>Der neue Ordner existiert nicht.</translation>
    </message>
    <message numerus="yes">
        <source>Relinking all would break %Ln reference(s) to files that are there now.</source>
        <translation>
            <numerusform>Alle neu zu verknüpfen würde %Ln Verweis auf eine Datei unbrauchbar machen, die jetzt vorhanden ist.</numerusform>
            <numerusform>Alle neu zu verknüpfen würde %Ln Verweise auf Dateien unbrauchbar machen, die jetzt vorhanden sind.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TReportForm</name>
    <message>
        <source>Report</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source> Include in report </source>
        <translation> Im Bericht aufnehmen </translation>
    </message>
    <message>
        <source> Folders</source>
        <translation> Ordner</translation>
    </message>
    <message>
        <source> Files</source>
        <translation> Dateien</translation>
    </message>
    <message>
        <source> Location</source>
        <translation> Ort</translation>
    </message>
    <message>
        <source> Comments</source>
        <translation> Kommentare</translation>
    </message>
    <message>
        <source> Report file</source>
        <translation> Berichtsdatei</translation>
    </message>
    <message>
        <source>&amp;Report</source>
        <translation>&amp;Bericht</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Writing the report %1...</source>
        <translation>Der Bericht %1 wird geschrieben...</translation>
    </message>
    <message>
        <source>Cannot write the report %1: %2</source>
        <translation>Der Bericht %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Report file</source>
        <translation>Berichtsdatei</translation>
    </message>
</context>
<context>
    <name>TSaveForm</name>
    <message>
        <source>Save file</source>
        <translation>Datei speichern</translation>
    </message>
    <message>
        <source>Enter the file name</source>
        <translation>Geben Sie den Dateinamen ein</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>%1 kann nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The name is longer than 255 bytes. Please shorten it.</source>
        <translation>Der Name ist länger als 255 Byte. Bitte kürzen Sie ihn.</translation>
    </message>
    <message>
        <source>%1 already exists. Replace it?</source>
        <translation>%1 ist bereits vorhanden. Ersetzen?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>&amp;Browse…</source>
        <translation>&amp;Durchsuchen…</translation>
    </message>
    <message>
        <source>Save catalog</source>
        <translation>Katalog speichern</translation>
    </message>
    <message>
        <source>Quillery catalogs (*.qly)</source>
        <translation>Quillery-Kataloge (*.qly)</translation>
    </message>
</context>
</TS>
