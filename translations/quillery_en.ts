<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>SearchMissingForm</name>
    <message numerus="yes">
        <source>%Ln file(s) are missing. Choose a folder to search in.</source>
        <translation>
            <numerusform>%Ln file is missing. Choose a folder to search in.</numerusform>
            <numerusform>%Ln files are missing. Choose a folder to search in.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Searched %1 files: found %2 of %Ln missing file(s).</source>
        <translation>
            <numerusform>Searched %1 files: found %2 of %Ln missing file.</numerusform>
            <numerusform>Searched %1 files: found %2 of %Ln missing files.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln folder(s) could not be read.</source>
        <translation>
            <numerusform>%Ln folder could not be read.</numerusform>
            <numerusform>%Ln folders could not be read.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln files of this name were found; the best are listed.</source>
        <translation>
            <numerusform>%Ln file of this name was found.</numerusform>
            <numerusform>%Ln files of this name were found; the best are listed.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TFindBar</name>
    <message numerus="yes">
        <source>%Ln match(es)</source>
        <translation>
            <numerusform>%Ln match</numerusform>
            <numerusform>%Ln matches</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message numerus="yes">
        <source>%1 of %Ln file(s) missing</source>
        <translation>
            <numerusform>%1 of %Ln file missing</numerusform>
            <numerusform>%1 of %Ln files missing</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Only files of this computer can be added; %n of the dropped items was left out.</source>
        <translation>
            <numerusform>Only files of this computer can be added; %n of the dropped items was left out.</numerusform>
            <numerusform>Only files of this computer can be added; %n of the dropped items were left out.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Drop %n file(s)</source>
        <translation>
            <numerusform>Drop %n file</numerusform>
            <numerusform>Drop %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Relink %n file(s)</source>
        <translation>
            <numerusform>Relink %n file</numerusform>
            <numerusform>Relink %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln other missing file(s) were found under %1. Relink them too?</source>
        <translation>
            <numerusform>%Ln other missing file was found under %1. Relink it too?</numerusform>
            <numerusform>%Ln other missing files were found under %1. Relink them too?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Remove %Ln missing file reference(s) from the catalog?</source>
        <translation>
            <numerusform>Remove %Ln missing file reference from the catalog?</numerusform>
            <numerusform>Remove %Ln missing file references from the catalog?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Remove %Ln missing file(s)</source>
        <translation>
            <numerusform>Remove %Ln missing file</numerusform>
            <numerusform>Remove %Ln missing files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Are you sure to delete this folder and the %Ln hidden item(s) in it?</source>
        <translation>
            <numerusform>Are you sure to delete this folder and the %Ln hidden item in it?</numerusform>
            <numerusform>Are you sure to delete this folder and the %Ln hidden items in it?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TRelinkForm</name>
    <message numerus="yes">
        <source>%1 of %Ln reference(s) in this folder would change</source>
        <translation>
            <numerusform>%1 of %Ln reference in this folder would change</numerusform>
            <numerusform>%1 of %Ln references in this folder would change</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln would be longer than 255 bytes and stay as they are.</source>
        <translation>
            <numerusform>%Ln would be longer than 255 bytes and stay as they are.</numerusform>
            <numerusform>%Ln would be longer than 255 bytes and stay as they are.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Relinking all would break %Ln reference(s) to files that are there now.</source>
        <translation>
            <numerusform>Relinking all would break %Ln reference to a file that is there now.</numerusform>
            <numerusform>Relinking all would break %Ln references to files that are there now.</numerusform>
        </translation>
    </message>
</context>
</TS>
