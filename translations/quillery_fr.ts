<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Catalog</name>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Déplacer</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Describe</source>
        <translation>Décrire</translation>
    </message>
    <message>
        <source>Drop</source>
        <translation>Déposer</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Coller</translation>
    </message>
    <message>
        <source>A folder cannot be moved into its own branch.</source>
        <translation>Un dossier ne peut pas être déplacé dans sa propre branche.</translation>
    </message>
    <message>
        <source>Files cannot hold other items.</source>
        <translation>Les fichiers ne peuvent pas contenir d&apos;autres éléments.</translation>
    </message>
    <message>
        <source>There it would be deeper than the catalog&apos;s limit of 256 levels.</source>
        <translation>À cet endroit, il dépasserait la limite de 256 niveaux du catalogue.</translation>
    </message>
    <message>
        <source>Invalid file format.</source>
        <translation>Format de fichier non valide.</translation>
    </message>
    <message>
        <source>Wrong file version.</source>
        <translation>Mauvaise version de fichier.</translation>
    </message>
    <message>
        <source>Invalid outline index</source>
        <translation>Index de l&apos;arborescence non valide</translation>
    </message>
    <message>
        <source>Outline index not found</source>
        <translation>Index de l&apos;arborescence introuvable</translation>
    </message>
    <message>
        <source>Maximum outline depth exceeded</source>
        <translation>Profondeur maximale de l&apos;arborescence dépassée</translation>
    </message>
    <message>
        <source>it is the file of the open catalog</source>
        <translation>c&apos;est le fichier du catalogue ouvert</translation>
    </message>
    <message>
        <source>it has been replaced since</source>
        <translation>il a été remplacé depuis</translation>
    </message>
    <message>
        <source>Relink</source>
        <translation>Relier</translation>
    </message>
    <message>
        <source>A path longer than 255 bytes, or one holding a zero byte, cannot be kept.</source>
        <translation>Un chemin de plus de 255 octets, ou contenant un octet nul, ne peut pas être conservé.</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>Est un dossier</translation>
    </message>
    <message>
        <source>Is a named pipe</source>
        <translation>Est un tube nommé</translation>
    </message>
    <message>
        <source>Is a device</source>
        <translation>Est un périphérique</translation>
    </message>
    <message>
        <source>Is a socket</source>
        <translation>Est un socket</translation>
    </message>
    <message>
        <source>Is not a regular file</source>
        <translation>N&apos;est pas un fichier ordinaire</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Quillery keeps a catalog of virtual folders.</source>
        <translation>Quillery gère un catalogue de dossiers virtuels.</translation>
    </message>
    <message>
        <source>The catalog to open.</source>
        <translation>Le catalogue à ouvrir.</translation>
    </message>
    <message>
        <source>[FILE]</source>
        <translation>[FICHIER]</translation>
    </message>
    <message>
        <source>Only one catalog can be opened.</source>
        <translation>Un seul catalogue peut être ouvert.</translation>
    </message>
    <message>
        <source>quillery: cannot make the folder %1
</source>
        <translation>quillery: impossible de créer le dossier %1
</translation>
    </message>
    <message>
        <source>quillery: cannot enter %1: %2
</source>
        <translation>quillery: impossible d&apos;entrer dans %1 : %2
</translation>
    </message>
    <message>
        <source>Started from the desktop: work in the Quillery folder of your documents, and open FILE by its whole path.</source>
        <translation>Lancé depuis le bureau : travailler dans le dossier Quillery de vos documents et ouvrir FICHIER par son chemin complet.</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;. For a file whose name begins with &quot;-&quot;, use &quot;--&quot; or &quot;./&quot;: quillery ./%1</source>
        <translation>Option inconnue &apos;%1&apos;. Pour un fichier dont le nom commence par &quot;-&quot;, utilisez &quot;--&quot; ou &quot;./&quot; : quillery ./%1</translation>
    </message>
</context>
<context>
    <name>DocumentRecovery</name>
    <message>
        <source>Quillery was not closed normally. Recover the unsaved changes to %1 from %2?</source>
        <translation>Quillery n&apos;a pas été fermé normalement. Récupérer les modifications non enregistrées de %1 datant du %2 ?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>The recovery copy of %1 cannot be written: %2. Save the catalog to keep the changes.</source>
        <translation>La copie de récupération de %1 ne peut pas être écrite : %2. Enregistrez le catalogue pour conserver les modifications.</translation>
    </message>
    <message>
        <source>The recovery copy of %1 cannot be brought up to date: %2. The changes since its last copy are lost.</source>
        <translation>La copie de récupération de %1 ne peut pas être mise à jour : %2. Les modifications faites depuis sa dernière copie sont perdues.</translation>
    </message>
    <message>
        <source>The recovery copy of %1 cannot be written: %2. Its unsaved changes are lost.</source>
        <translation>La copie de récupération de %1 ne peut pas être écrite : %2. Ses modifications non enregistrées sont perdues.</translation>
    </message>
    <message>
        <source>its lock file cannot be made</source>
        <translation>son fichier de verrou ne peut pas être créé</translation>
    </message>
    <message>
        <source>Quillery was not closed normally. Recover unsaved changes from %1? The name of their catalog was not kept: they open as a new catalog.</source>
        <translation>Quillery n&apos;a pas été fermé normalement. Récupérer les modifications non enregistrées datant du %1 ? Le nom de leur catalogue n&apos;a pas été conservé : elles s&apos;ouvrent comme un nouveau catalogue.</translation>
    </message>
    <message>
        <source>Quillery was not closed normally. Recover the unsaved changes to %1 from %2? %1 has been changed since then.</source>
        <translation>Quillery n&apos;a pas été fermé normalement. Récupérer les modifications non enregistrées de %1 datant du %2 ? %1 a été modifié depuis.</translation>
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
        <translation>&amp;Annuler</translation>
    </message>
</context>
<context>
    <name>HelpViewer</name>
    <message>
        <source>Cannot find the help file %1</source>
        <translation>Fichier d&apos;aide %1 introuvable</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Quillery Help</source>
        <translation>Aide de Quillery</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Précédent</translation>
    </message>
    <message>
        <source>&amp;Forward</source>
        <translation>&amp;Suivant</translation>
    </message>
    <message>
        <source>F&amp;ind…</source>
        <translation>&amp;Rechercher…</translation>
    </message>
    <message>
        <source>Find in this page:</source>
        <translation>Rechercher dans cette page :</translation>
    </message>
    <message>
        <source>&amp;Previous</source>
        <translation>Occurrence pré&amp;cédente</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>Occurrence sui&amp;vante</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Introuvable</translation>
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
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
</context>
<context>
    <name>OffThread</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Annulation...</translation>
    </message>
</context>
<context>
    <name>OpenWithDialog</name>
    <message>
        <source>Open with</source>
        <translation>Ouvrir avec</translation>
    </message>
    <message>
        <source>Choose the program to open &quot;%1&quot; with:</source>
        <translation>Choisissez le programme avec lequel ouvrir « %1 » :</translation>
    </message>
    <message>
        <source>Search programs</source>
        <translation>Rechercher des programmes</translation>
    </message>
    <message>
        <source>Other programs</source>
        <translation>Autres programmes</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Ouvrir</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Programs</source>
        <translation>Programmes</translation>
    </message>
</context>
<context>
    <name>OutlineModel</name>
    <message>
        <source>File not found: %1</source>
        <translation>Fichier introuvable : %1</translation>
    </message>
    <message>
        <source>Not reachable: %1</source>
        <translation>Inaccessible : %1</translation>
    </message>
    <message>
        <source>Missing file</source>
        <translation>Fichier manquant</translation>
    </message>
    <message>
        <source>File not reachable</source>
        <translation>Fichier inaccessible</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Folder with missing files</source>
        <translation>Dossier avec des fichiers manquants</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>%1, level %2</source>
        <translation>%1, niveau %2</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Folder on disk: %1</source>
        <translation>Dossier sur le disque : %1</translation>
    </message>
    <message>
        <source>Folder on disk</source>
        <translation>Dossier sur le disque</translation>
    </message>
</context>
<context>
    <name>Quillery</name>
    <message>
        <source>The program stopped while writing %1. Its previous contents have been restored.</source>
        <translation>Le programme s&apos;est arrêté pendant l&apos;écriture de %1. Son contenu précédent a été restauré.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>The program stopped while writing %1, and its previous contents could not be restored: %2. They are kept in %3.</source>
        <translation>Le programme s&apos;est arrêté pendant l&apos;écriture de %1, et son contenu précédent n&apos;a pas pu être restauré : %2. Il est conservé dans %3.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
</context>
<context>
    <name>SearchMissingForm</name>
    <message>
        <source>Search for Missing Files</source>
        <translation>Rechercher les fichiers manquants</translation>
    </message>
    <message>
        <source>&amp;Look in:</source>
        <translation>&amp;Chercher dans :</translation>
    </message>
    <message>
        <source>&amp;Browse…</source>
        <translation>&amp;Parcourir…</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Rechercher</translation>
    </message>
    <message>
        <source>Also search &amp;other disks mounted in this folder</source>
        <translation>Chercher aussi sur les &amp;autres disques montés dans ce dossier</translation>
    </message>
    <message>
        <source>Missing file</source>
        <translation>Fichier manquant</translation>
    </message>
    <message>
        <source>Found at</source>
        <translation>Trouvé à</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modifié</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) are missing. Choose a folder to search in.</source>
        <translation>
            <numerusform>%Ln fichier manquant. Choisissez un dossier où chercher.</numerusform>
            <numerusform>%Ln fichiers manquants. Choisissez un dossier où chercher.</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Relink</source>
        <translation>Re&amp;lier</translation>
    </message>
    <message>
        <source>Look In</source>
        <translation>Chercher dans</translation>
    </message>
    <message>
        <source>Choose a folder to search in.
%1</source>
        <translation>Choisissez un dossier où chercher.
%1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Searched %1 files…</source>
        <translation>%1 fichiers parcourus…</translation>
    </message>
    <message>
        <source>The search was cancelled.</source>
        <translation>La recherche a été annulée.</translation>
    </message>
    <message numerus="yes">
        <source>Searched %1 files: found %2 of %Ln missing file(s).</source>
        <translation>
            <numerusform>%1 fichiers parcourus : %2 sur %Ln fichier manquant retrouvé.</numerusform>
            <numerusform>%1 fichiers parcourus : %2 sur %Ln fichiers manquants retrouvés.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln folder(s) could not be read.</source>
        <translation>
            <numerusform>%Ln dossier n&apos;a pas pu être lu.</numerusform>
            <numerusform>%Ln dossiers n&apos;ont pas pu être lus.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln files of this name were found; the best are listed.</source>
        <translation>
            <numerusform>%Ln fichier de ce nom a été trouvé.</numerusform>
            <numerusform>%Ln fichiers de ce nom ont été trouvés ; les meilleurs sont listés.</numerusform>
        </translation>
    </message>
    <message>
        <source>Found under a name that differs in case.</source>
        <translation>Trouvé sous un nom qui diffère par la casse.</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Attention</translation>
    </message>
</context>
<context>
    <name>ShortEdit</name>
    <message>
        <source>The text is longer than 255 bytes. Please shorten it.</source>
        <translation>Le texte dépasse 255 octets. Veuillez le raccourcir.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
</context>
<context>
    <name>TAboutForm</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>Contact</translation>
    </message>
    <message>
        <source>Project:</source>
        <translation>Projet :</translation>
    </message>
    <message>
        <source>Authors:</source>
        <translation>Auteurs :</translation>
    </message>
    <message>
        <source>The Quillery developers</source>
        <translation>Les développeurs de Quillery</translation>
    </message>
    <message>
        <source>Licence:</source>
        <translation>Licence :</translation>
    </message>
    <message>
        <source>MIT, see License...</source>
        <translation>MIT, voir Licence...</translation>
    </message>
    <message>
        <source>O&amp;k</source>
        <translation>O&amp;K</translation>
    </message>
    <message>
        <source>&amp;License...</source>
        <translation>&amp;Licence...</translation>
    </message>
    <message>
        <source>License.txt not found</source>
        <translation>License.txt introuvable</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Quillery icon</source>
        <translation>Icône de Quillery</translation>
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
        <translation> Mode </translation>
    </message>
    <message>
        <source> Add</source>
        <translation> Ajouter</translation>
    </message>
    <message>
        <source>Add child</source>
        <translation>Ajouter comme sous-dossier</translation>
    </message>
    <message>
        <source>Add new folder </source>
        <translation>Ajouter un nouveau dossier </translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Mémoire insuffisante</translation>
    </message>
    <message>
        <source>quillery: cannot show its window: no display is set (DISPLAY and WAYLAND_DISPLAY are empty).</source>
        <translation>quillery: impossible d&apos;afficher la fenêtre : aucun écran n&apos;est défini (DISPLAY et WAYLAND_DISPLAY sont vides).</translation>
    </message>
    <message>
        <source>quillery: cannot show its window: the display could not be opened (DISPLAY &quot;%1&quot;, WAYLAND_DISPLAY &quot;%2&quot;).</source>
        <translation>quillery: impossible d&apos;afficher la fenêtre : l&apos;écran n&apos;a pas pu être ouvert (DISPLAY « %1 », WAYLAND_DISPLAY « %2 »).</translation>
    </message>
</context>
<context>
    <name>TEditForm</name>
    <message>
        <source>Folder properties</source>
        <translation>Propriétés du dossier</translation>
    </message>
</context>
<context>
    <name>TFileForm</name>
    <message>
        <source>File properties</source>
        <translation>Propriétés du fichier</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <source>Path  :</source>
        <translation>Chemin :</translation>
    </message>
    <message>
        <source>Date  :</source>
        <translation>Date :</translation>
    </message>
    <message>
        <source>Size   :</source>
        <translation>Taille :</translation>
    </message>
    <message>
        <source> Opening  application </source>
        <translation> Application d&apos;ouverture </translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>O&amp;k</source>
        <translation>O&amp;K</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Fichier introuvable</translation>
    </message>
    <message>
        <source>Unregistered</source>
        <translation>Non enregistré</translation>
    </message>
    <message>
        <source>Absent</source>
        <translation>Aucune</translation>
    </message>
    <message>
        <source>File type icon</source>
        <translation>Icône du type de fichier</translation>
    </message>
    <message>
        <source>The file&apos;s type</source>
        <translation>Le type du fichier</translation>
    </message>
    <message>
        <source>Application icon</source>
        <translation>Icône de l&apos;application</translation>
    </message>
    <message>
        <source>The application that opens the file</source>
        <translation>L&apos;application qui ouvre le fichier</translation>
    </message>
</context>
<context>
    <name>TFindBar</name>
    <message>
        <source>Close the find bar</source>
        <translation>Fermer la barre de recherche</translation>
    </message>
    <message>
        <source>Fi&amp;nd:</source>
        <translation>Rec&amp;hercher :</translation>
    </message>
    <message>
        <source>Names, descriptions and paths</source>
        <translation>Noms, descriptions et chemins</translation>
    </message>
    <message>
        <source>Previous match (Shift+F3)</source>
        <translation>Résultat précédent (Maj+F3)</translation>
    </message>
    <message>
        <source>Next match (F3)</source>
        <translation>Résultat suivant (F3)</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Recherche…</translation>
    </message>
    <message>
        <source>No match</source>
        <translation>Aucun résultat</translation>
    </message>
    <message numerus="yes">
        <source>%Ln match(es)</source>
        <translation>
            <numerusform>%Ln résultat</numerusform>
            <numerusform>%Ln résultats</numerusform>
        </translation>
    </message>
    <message>
        <source>Continued from the top</source>
        <translation>Reprise au début</translation>
    </message>
    <message>
        <source>Continued from the bottom</source>
        <translation>Reprise à la fin</translation>
    </message>
    <message>
        <source>Find bar</source>
        <translation>Barre de recherche</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Finds the words typed in names, descriptions and paths</source>
        <translation>Recherche les mots saisis dans les noms, les descriptions et les chemins</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
    <message>
        <source>Previous match</source>
        <translation>Résultat précédent</translation>
    </message>
    <message>
        <source>Next match</source>
        <translation>Résultat suivant</translation>
    </message>
    <message>
        <source>How many items match</source>
        <translation>Nombre d&apos;éléments correspondants</translation>
    </message>
    <message>
        <source>What the search has to say</source>
        <translation>Ce que la recherche signale</translation>
    </message>
    <message>
        <source>Show only &amp;matches</source>
        <translation>Résultats &amp;uniquement</translation>
    </message>
    <message>
        <source>Hides the items that do not match</source>
        <translation>Masque les éléments qui ne correspondent pas</translation>
    </message>
    <message>
        <source>What of the current item matched</source>
        <translation>Ce qui correspond dans l&apos;élément courant</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source>In the name</source>
        <translation>Dans le nom</translation>
    </message>
    <message>
        <source>In the description</source>
        <translation>Dans la description</translation>
    </message>
    <message>
        <source>In the path: %1</source>
        <translation>Dans le chemin : %1</translation>
    </message>
</context>
<context>
    <name>TFolderForm</name>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>O&amp;k</source>
        <translation>O&amp;K</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
</context>
<context>
    <name>TInfoForm</name>
    <message>
        <source>%1 Mb</source>
        <translation>%1 Mo</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informations</translation>
    </message>
    <message>
        <source>Folders :</source>
        <translation>Dossiers :</translation>
    </message>
    <message>
        <source>Files     :</source>
        <translation>Fichiers :</translation>
    </message>
    <message>
        <source>Missing :</source>
        <translation>Manquants :</translation>
    </message>
    <message>
        <source>Size     :</source>
        <translation>Taille :</translation>
    </message>
    <message>
        <source> Free system resources </source>
        <translation> Ressources système libres </translation>
    </message>
    <message>
        <source>Kernel: </source>
        <translation>Noyau : </translation>
    </message>
    <message>
        <source>User:</source>
        <translation>Utilisateur :</translation>
    </message>
    <message>
        <source>GDI:</source>
        <translation>GDI :</translation>
    </message>
    <message>
        <source> Current disk </source>
        <translation> Disque actuel </translation>
    </message>
    <message>
        <source>Total space:</source>
        <translation>Espace total :</translation>
    </message>
    <message>
        <source>Free space :</source>
        <translation>Espace libre :</translation>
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
        <translation>La copie de récupération de %1 ne peut pas être lue. Elle est conservée dans %2.</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>Enregistrer les modifications de %1 ?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Cannot open %1: its name is longer than 255 bytes.</source>
        <translation>Impossible d&apos;ouvrir %1 : son nom dépasse 255 octets.</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>%1 (missing)</source>
        <translation>%1 (manquant)</translation>
    </message>
    <message>
        <source>No recent catalogs</source>
        <translation>Aucun catalogue récent</translation>
    </message>
    <message>
        <source>&amp;Clear list</source>
        <translation>&amp;Effacer la liste</translation>
    </message>
    <message>
        <source>The catalog %1 is no longer there; it is taken off the list.</source>
        <translation>Le catalogue %1 n&apos;existe plus ; il est retiré de la liste.</translation>
    </message>
    <message>
        <source>%1 was deleted or renamed by another program.</source>
        <translation>%1 a été supprimé ou renommé par un autre programme.</translation>
    </message>
    <message>
        <source>%1 was changed by another program. Saving will ask before overwriting it.</source>
        <translation>%1 a été modifié par un autre programme. L&apos;enregistrement demandera une confirmation avant de l&apos;écraser.</translation>
    </message>
    <message>
        <source>%1 was changed by another program, but could not be read again: %2</source>
        <translation>%1 a été modifié par un autre programme, mais n&apos;a pas pu être relu : %2</translation>
    </message>
    <message>
        <source>%1 is open in another Quillery window. Open it here too?</source>
        <translation>%1 est ouvert dans une autre fenêtre de Quillery. L&apos;ouvrir ici aussi ?</translation>
    </message>
    <message>
        <source>%1 cannot be opened: it would take about %2 of memory, and only %3 is available.</source>
        <translation>Impossible d&apos;ouvrir %1 : il faudrait environ %2 de mémoire, alors que seuls %3 sont disponibles.</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>Ouverture de %1...</translation>
    </message>
    <message>
        <source>%1 was changed by another program and has been read again.</source>
        <translation>%1 a été modifié par un autre programme et a été relu.</translation>
    </message>
    <message>
        <source>%1 was changed by another program since it was opened. Overwrite it?</source>
        <translation>%1 a été modifié par un autre programme depuis son ouverture. L&apos;écraser ?</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>Enregistrement de %1...</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Nouveau</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Ouvrir...</translation>
    </message>
    <message>
        <source>&amp;Recent catalogs</source>
        <translation>Catalogues &amp;récents</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>Save &amp;as...</source>
        <translation>Enregistrer &amp;sous...</translation>
    </message>
    <message>
        <source>&amp;Information...</source>
        <translation>&amp;Informations...</translation>
    </message>
    <message>
        <source>E&amp;xplorer...</source>
        <translation>E&amp;xplorateur...</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message>
        <source>Add &amp;folder...</source>
        <translation>Ajouter un &amp;dossier...</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>&amp;Properties...</source>
        <translation>&amp;Propriétés...</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Rétablir</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Co&amp;uper</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>P&amp;aste</source>
        <translation>C&amp;oller</translation>
    </message>
    <message>
        <source>Mo&amp;ve up</source>
        <translation>&amp;Monter</translation>
    </message>
    <message>
        <source>Move do&amp;wn</source>
        <translation>D&amp;escendre</translation>
    </message>
    <message>
        <source>Fi&amp;nd…</source>
        <translation>Rec&amp;hercher…</translation>
    </message>
    <message>
        <source>Find ne&amp;xt</source>
        <translation>Rechercher le sui&amp;vant</translation>
    </message>
    <message>
        <source>Find pr&amp;evious</source>
        <translation>Rechercher le précéden&amp;t</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Outils</translation>
    </message>
    <message>
        <source>&amp;Report...</source>
        <translation>&amp;Rapport...</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>O&amp;ptions</translation>
    </message>
    <message>
        <source>&amp;General...</source>
        <translation>&amp;Général...</translation>
    </message>
    <message>
        <source>&amp;?</source>
        <translation>&amp;?</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>À &amp;propos...</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Ouvrir</translation>
    </message>
    <message>
        <source>&amp;Quick View</source>
        <translation>&amp;Aperçu rapide</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nouveau</translation>
    </message>
    <message>
        <source>Create new file</source>
        <translation>Créer un nouveau fichier</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Open qly-file</source>
        <translation>Ouvrir un fichier qly</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Save current qly-file</source>
        <translation>Enregistrer le fichier qly actuel</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <source>Add folder</source>
        <translation>Ajouter un dossier</translation>
    </message>
    <message>
        <source>Add new folder|</source>
        <translation>Ajouter un nouveau dossier|</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Delete current folder/file|</source>
        <translation>Supprimer le dossier ou le fichier actuel|</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Propriétés</translation>
    </message>
    <message>
        <source>Show properties|</source>
        <translation>Afficher les propriétés|</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Find in the catalog|</source>
        <translation>Rechercher dans le catalogue|</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Rapport</translation>
    </message>
    <message>
        <source>Generate report|</source>
        <translation>Générer un rapport|</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Options|</source>
        <translation>Options|</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Help|</source>
        <translation>Aide|</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>&amp;Check files</source>
        <translation>&amp;Vérifier les fichiers</translation>
    </message>
    <message>
        <source>Next &amp;missing</source>
        <translation>Manquant &amp;suivant</translation>
    </message>
    <message>
        <source>Pre&amp;vious missing</source>
        <translation>Manquant &amp;précédent</translation>
    </message>
    <message>
        <source>Checking files… %1%</source>
        <translation>Vérification des fichiers… %1 %</translation>
    </message>
    <message>
        <source>1 file missing</source>
        <translation>1 fichier manquant</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln file(s) missing</source>
        <translation>
            <numerusform>Fichier manquant : %1 sur %Ln</numerusform>
            <numerusform>Fichiers manquants : %1 sur %Ln</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 “%2”</source>
        <extracomment>An undo step: the command (Delete, Move, Rename...) and the item&apos;s name</extracomment>
        <translation>%1 « %2 »</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>&amp;Annuler %1</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Annuler %1</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>&amp;Rétablir %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Rétablir %1</translation>
    </message>
    <message>
        <source>Cannot add to the file!</source>
        <translation>Impossible d&apos;ajouter à un fichier !</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Deleting %1</source>
        <translation>Suppression de %1</translation>
    </message>
    <message>
        <source>Are you sure to delete this file?</source>
        <translation>Voulez-vous vraiment supprimer ce fichier ?</translation>
    </message>
    <message>
        <source>Are you sure to delete this folder?</source>
        <translation>Voulez-vous vraiment supprimer ce dossier ?</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... et %1 de plus</translation>
    </message>
    <message>
        <source>Select a folder to drop the files into.</source>
        <translation>Choisissez un dossier dans lequel déposer les fichiers.</translation>
    </message>
    <message>
        <source>Cannot drop to the file!</source>
        <translation>Impossible de déposer sur un fichier !</translation>
    </message>
    <message>
        <source>Not added, because the path is longer than 255 bytes:
%1</source>
        <translation>Non ajouté, car le chemin dépasse 255 octets :
%1</translation>
    </message>
    <message>
        <source>Not added, because the path holds a zero byte:
%1</source>
        <translation>Non ajouté, car le chemin contient un octet nul :
%1</translation>
    </message>
    <message numerus="yes">
        <source>Only files of this computer can be added; %n of the dropped items was left out.</source>
        <translation>
            <numerusform>Seuls les fichiers de cet ordinateur peuvent être ajoutés ; %n des éléments déposés a été ignoré.</numerusform>
            <numerusform>Seuls les fichiers de cet ordinateur peuvent être ajoutés ; %n des éléments déposés ont été ignorés.</numerusform>
        </translation>
    </message>
    <message>
        <source>File not found.
%1</source>
        <translation>Fichier introuvable.
%1</translation>
    </message>
    <message>
        <source>No previewer found. Quick View shows files in GNOME&apos;s previewer, Sushi (package gnome-sushi), or in gloobus-preview; install one of them to preview files.</source>
        <translation>Aucune visionneuse trouvée. L&apos;Aperçu rapide affiche les fichiers dans la visionneuse de GNOME, Sushi (paquet gnome-sushi), ou dans gloobus-preview ; installez l&apos;une des deux pour afficher un aperçu des fichiers.</translation>
    </message>
    <message>
        <source>Cannot launch the Explorer</source>
        <translation>Impossible de lancer l&apos;Explorateur</translation>
    </message>
    <message numerus="yes">
        <source>Drop %n file(s)</source>
        <translation>
            <numerusform>Déposer %n fichier</numerusform>
            <numerusform>Déposer %n fichiers</numerusform>
        </translation>
    </message>
    <message>
        <source>Menu bar</source>
        <translation>Barre de menus</translation>
    </message>
    <message>
        <source>Speed bar</source>
        <translation>Barre d&apos;outils</translation>
    </message>
    <message>
        <source>More buttons</source>
        <translation>Plus de boutons</translation>
    </message>
    <message>
        <source>Catalog</source>
        <translation>Catalogue</translation>
    </message>
    <message>
        <source>The folders and files of the catalog</source>
        <translation>Les dossiers et fichiers du catalogue</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>The description of the current item</source>
        <translation>La description de l&apos;élément actuel</translation>
    </message>
    <message>
        <source>The current item&apos;s place in the catalog</source>
        <translation>L&apos;emplacement de l&apos;élément actuel dans le catalogue</translation>
    </message>
    <message>
        <source>Divider between the tree and the description</source>
        <translation>Séparateur entre l&apos;arborescence et la description</translation>
    </message>
    <message>
        <source>No current item</source>
        <translation>Aucun élément actuel</translation>
    </message>
    <message>
        <source>Status bar</source>
        <translation>Barre d&apos;état</translation>
    </message>
    <message>
        <source>What the check of the files found</source>
        <translation>Ce que la vérification des fichiers a trouvé</translation>
    </message>
    <message>
        <source>Checking files</source>
        <translation>Vérification des fichiers</translation>
    </message>
    <message numerus="yes">
        <source>Relink %n file(s)</source>
        <translation>
            <numerusform>Relier %n fichier</numerusform>
            <numerusform>Relier %n fichiers</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Locate…</source>
        <translation>&amp;Localiser…</translation>
    </message>
    <message>
        <source>Relin&amp;k folder…</source>
        <translation>Relier le &amp;dossier…</translation>
    </message>
    <message>
        <source>Locate %1</source>
        <translation>Localiser %1</translation>
    </message>
    <message>
        <source>The file dialog cannot give back the name of this file exactly as the disk stores it, so the reference would name another file. Rename the file, then try again.
%1</source>
        <translation>La boîte de dialogue de fichiers ne peut pas rendre le nom de ce fichier exactement tel que le disque l&apos;enregistre ; la référence désignerait donc un autre fichier. Renommez le fichier, puis réessayez.
%1</translation>
    </message>
    <message>
        <source>Relinking files…</source>
        <translation>Liaison des fichiers à leur nouvel emplacement…</translation>
    </message>
    <message>
        <source>Looking for other moved files…</source>
        <translation>Recherche d&apos;autres fichiers déplacés…</translation>
    </message>
    <message numerus="yes">
        <source>%Ln other missing file(s) were found under %1. Relink them too?</source>
        <translation>
            <numerusform>%Ln autre fichier manquant a été trouvé sous %1. Le relier aussi ?</numerusform>
            <numerusform>%Ln autres fichiers manquants ont été trouvés sous %1. Les relier aussi ?</numerusform>
        </translation>
    </message>
    <message>
        <source>Not relinked, because the path is longer than 255 bytes:
%1</source>
        <translation>Non relié, car le chemin dépasse 255 octets :
%1</translation>
    </message>
    <message>
        <source>Rem&amp;ove missing…</source>
        <translation>Retirer les fichiers &amp;manquants…</translation>
    </message>
    <message numerus="yes">
        <source>Remove %Ln missing file reference(s) from the catalog?</source>
        <translation>
            <numerusform>Supprimer %Ln référence de fichier manquant du catalogue ?</numerusform>
            <numerusform>Supprimer %Ln références de fichiers manquants du catalogue ?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Remove %Ln missing file(s)</source>
        <translation>
            <numerusform>Supprimer %Ln fichier manquant</numerusform>
            <numerusform>Supprimer %Ln fichiers manquants</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Are you sure to delete this folder and the %Ln hidden item(s) in it?</source>
        <translation>
            <numerusform>Voulez-vous vraiment supprimer ce dossier et son contenu, dont %Ln élément masqué ?</numerusform>
            <numerusform>Voulez-vous vraiment supprimer ce dossier et son contenu, dont %Ln éléments masqués ?</numerusform>
        </translation>
    </message>
    <message>
        <source>File not found: %1</source>
        <translation>Fichier introuvable : %1</translation>
    </message>
    <message>
        <source>File not found.</source>
        <translation>Fichier introuvable.</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>Impossible d&apos;ouvrir %1 : %2</translation>
    </message>
    <message>
        <source>Add a folder with Edit, Add folder... (%1), then drop files onto the folder from your file manager.</source>
        <translation>Ajoutez un dossier avec Édition, Ajouter un dossier... (%1), puis déposez-y des fichiers depuis votre gestionnaire de fichiers.</translation>
    </message>
    <message>
        <source>Start a new catalog with File, New (%1) or open one with File, Open... (%2).</source>
        <translation>Commencez un nouveau catalogue avec Fichier, Nouveau (%1) ou ouvrez-en un avec Fichier, Ouvrir... (%2).</translation>
    </message>
    <message>
        <source>Quick View could not show %1: %2</source>
        <translation>L&apos;Aperçu rapide n&apos;a pas pu afficher %1 : %2</translation>
    </message>
    <message>
        <source>Searc&amp;h for missing files…</source>
        <translation>Re&amp;chercher les fichiers manquants…</translation>
    </message>
    <message>
        <source>Show in &amp;folder</source>
        <translation>Afficher dans le &amp;dossier</translation>
    </message>
    <message>
        <source>&amp;Copy path</source>
        <translation>&amp;Copier le chemin</translation>
    </message>
    <message>
        <source>Cannot launch the file manager</source>
        <translation>Impossible de lancer le gestionnaire de fichiers</translation>
    </message>
</context>
<context>
    <name>TOpenForm</name>
    <message>
        <source>Open file</source>
        <translation>Ouvrir un fichier</translation>
    </message>
    <message>
        <source>In %1</source>
        <translation>Dans %1</translation>
    </message>
    <message>
        <source>&amp;Browse…</source>
        <translation>&amp;Parcourir…</translation>
    </message>
    <message>
        <source>Select a catalog to open.</source>
        <translation>Choisissez un catalogue à ouvrir.</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Open catalog</source>
        <translation>Ouvrir un catalogue</translation>
    </message>
    <message>
        <source>Quillery catalogs (*.qly)</source>
        <translation>Catalogues Quillery (*.qly)</translation>
    </message>
    <message>
        <source>Select the file to open (*.qly)</source>
        <translation>Choisissez le fichier à ouvrir (*.qly)</translation>
    </message>
    <message>
        <source>Catalogs</source>
        <translation>Catalogues</translation>
    </message>
</context>
<context>
    <name>TOptionsForm</name>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source> Auto-open last QLY file </source>
        <translation> Ouvrir automatiquement le dernier fichier QLY </translation>
    </message>
    <message>
        <source>Program to use instead of Explorer</source>
        <translation>Programme à utiliser à la place de l&apos;Explorateur</translation>
    </message>
    <message>
        <source> Double-click on file </source>
        <translation> Double-clic sur un fichier </translation>
    </message>
    <message>
        <source> Open file</source>
        <translation> Ouvrir le fichier</translation>
    </message>
    <message>
        <source> Show properties</source>
        <translation> Afficher les propriétés</translation>
    </message>
    <message>
        <source>O&amp;k</source>
        <translation>O&amp;K</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Cannot open options.dat</source>
        <translation>Impossible d&apos;ouvrir options.dat</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Cannot write %1: %2.</source>
        <translation>Impossible d&apos;écrire %1 : %2.</translation>
    </message>
</context>
<context>
    <name>TRDoneForm</name>
    <message>
        <source>Report message</source>
        <translation>Message du rapport</translation>
    </message>
    <message>
        <source>The report has been successfully generated.</source>
        <translation>Le rapport a été généré avec succès.</translation>
    </message>
    <message>
        <source>O&amp;k</source>
        <translation>O&amp;K</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Ouvrir</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Imprimer</translation>
    </message>
</context>
<context>
    <name>TRelinkForm</name>
    <message>
        <source>Relink folder “%1”</source>
        <translation>Relier le dossier « %1 »</translation>
    </message>
    <message>
        <source>&amp;Old folder:</source>
        <translation>Ancien &amp;dossier :</translation>
    </message>
    <message>
        <source>&amp;New folder:</source>
        <translation>&amp;Nouveau dossier :</translation>
    </message>
    <message>
        <source>&amp;Browse…</source>
        <translation>&amp;Parcourir…</translation>
    </message>
    <message>
        <source>&amp;Relink</source>
        <translation>&amp;Relier</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Counting the references in this folder…</source>
        <translation>Décompte des références de ce dossier…</translation>
    </message>
    <message>
        <source>This folder holds no file references.</source>
        <translation>Ce dossier ne contient aucune référence de fichier.</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln reference(s) in this folder would change</source>
        <translation>
            <numerusform>%1 sur %Ln référence de ce dossier changerait</numerusform>
            <numerusform>%1 sur %Ln références de ce dossier changeraient</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln would be longer than 255 bytes and stay as they are.</source>
        <translation>
            <numerusform>%Ln dépasserait 255 octets et reste inchangée.</numerusform>
            <numerusform>%Ln dépasseraient 255 octets et restent inchangées.</numerusform>
        </translation>
    </message>
    <message>
        <source>New folder</source>
        <translation>Nouveau dossier</translation>
    </message>
    <message>
        <source>Both folders must be full paths, starting with “/”.</source>
        <translation>Les deux dossiers doivent être des chemins complets, commençant par « / ».</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Relink only those &amp;found in the new folder</source>
        <translation>Relier seulement les références trou&amp;vées dans le nouveau dossier</translation>
    </message>
    <message>
        <source>Relink &amp;all of them</source>
        <translation>Relier &amp;toutes les références</translation>
    </message>
    <message>
        <source>Looking for the files in the new folder… %1%</source>
        <translation>Recherche des fichiers dans le nouveau dossier… %1 %</translation>
    </message>
    <message>
        <source>The disk of the new folder is not mounted, so the files cannot be looked for there.</source>
        <translation>Le disque du nouveau dossier n’est pas monté : les fichiers ne peuvent pas y être recherchés.</translation>
    </message>
    <message>
        <source>The new folder does not answer, so the files cannot be looked for there.</source>
        <translation>Le nouveau dossier ne répond pas : les fichiers ne peuvent pas y être recherchés.</translation>
    </message>
    <message>
        <source>Found in the new folder: %1 of %2.</source>
        <translation>Trouvées dans le nouveau dossier : %1 sur %2.</translation>
    </message>
    <message>
        <source>The new folder does not exist.</source>
        <translation>Le nouveau dossier n’existe pas.</translation>
    </message>
    <message numerus="yes">
        <source>Relinking all would break %Ln reference(s) to files that are there now.</source>
        <translation>
            <numerusform>Tout relier romprait %Ln référence à un fichier présent maintenant.</numerusform>
            <numerusform>Tout relier romprait %Ln références à des fichiers présents maintenant.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TReportForm</name>
    <message>
        <source>Report</source>
        <translation>Rapport</translation>
    </message>
    <message>
        <source> Include in report </source>
        <translation> Inclure dans le rapport </translation>
    </message>
    <message>
        <source> Folders</source>
        <translation> Dossiers</translation>
    </message>
    <message>
        <source> Files</source>
        <translation> Fichiers</translation>
    </message>
    <message>
        <source> Location</source>
        <translation> Emplacement</translation>
    </message>
    <message>
        <source> Comments</source>
        <translation> Commentaires</translation>
    </message>
    <message>
        <source> Report file</source>
        <translation> Fichier du rapport</translation>
    </message>
    <message>
        <source>&amp;Report</source>
        <translation>&amp;Rapport</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Writing the report %1...</source>
        <translation>Écriture du rapport %1...</translation>
    </message>
    <message>
        <source>Cannot write the report %1: %2</source>
        <translation>Impossible d&apos;écrire le rapport %1 : %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Report file</source>
        <translation>Fichier du rapport</translation>
    </message>
</context>
<context>
    <name>TSaveForm</name>
    <message>
        <source>Save file</source>
        <translation>Enregistrer le fichier</translation>
    </message>
    <message>
        <source>Enter the file name</source>
        <translation>Saisissez le nom du fichier</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>Impossible d&apos;enregistrer %1 : %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>The name is longer than 255 bytes. Please shorten it.</source>
        <translation>Le nom dépasse 255 octets. Veuillez le raccourcir.</translation>
    </message>
    <message>
        <source>%1 already exists. Replace it?</source>
        <translation>%1 existe déjà. Le remplacer ?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>Nom du fichier</translation>
    </message>
    <message>
        <source>&amp;Browse…</source>
        <translation>&amp;Parcourir…</translation>
    </message>
    <message>
        <source>Save catalog</source>
        <translation>Enregistrer le catalogue</translation>
    </message>
    <message>
        <source>Quillery catalogs (*.qly)</source>
        <translation>Catalogues Quillery (*.qly)</translation>
    </message>
</context>
</TS>
