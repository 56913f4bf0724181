// GIO must come before any Qt header: GLib and Qt both use the word "signals".
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "shell/FreedesktopShell.h"
#include "app/OffThread.h"
#include "shell/FileCheck.h"
#include "shell/SplitPath.h"

#include <QCollator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QProcess>
#include <QStorageInfo>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string_view>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

namespace {

struct GObjectFree {
    void operator()(gpointer p) const { g_object_unref(p); }
};
template <typename T> using GRef = std::unique_ptr<T, GObjectFree>;

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
using GChars = std::unique_ptr<char, GFree>;

struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};

QString qtext(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

// Relative paths are taken from the current directory, so that what a program
// receives always begins with "/" and can never be read as an option.
std::string absolutePath(const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    GChars cwd(g_get_current_dir());
    return std::string(cwd.get()) + "/" + path;
}

GRef<GFile> fileFor(const std::string& path) { return GRef<GFile>(g_file_new_for_path(absolutePath(path).c_str())); }

// The type that decides which application opens the file: its name, and its
// contents where the name leaves a doubt.
std::string contentTypeOf(const std::string& path)
{
    GRef<GFile> file = fileFor(path);
    GRef<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                           G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (info) {
        if (const char* type = g_file_info_get_content_type(info.get()))
            return type;
    }
    GChars guessed(g_content_type_guess(path.c_str(), nullptr, 0, nullptr));
    return guessed ? std::string(guessed.get()) : std::string();
}

// The type that the file's name alone gives; empty when the name matches no registered type.
std::string registeredTypeOfName(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    gboolean uncertain = FALSE;
    GChars type(g_content_type_guess(name.c_str(), nullptr, 0, &uncertain));
    if (!type || g_content_type_is_unknown(type.get()))
        return {};
    return type.get();
}

// At most this much of an image file is read for its icon.
constexpr std::streamsize MaxIconFile = 64 << 20;

QIcon iconFromImageFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    QByteArray bytes;
    char buffer[65536];
    while (in && bytes.size() < MaxIconFile) {
        in.read(buffer, sizeof buffer);
        bytes.append(buffer, static_cast<qsizetype>(in.gcount()));
    }
    if (bytes.size() >= MaxIconFile)
        return {};
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    return QIcon(QPixmap::fromImage(image));
}

// An icon name from the theme, or a file when the name is an absolute path.
QIcon iconFromName(const std::string& name)
{
    if (name.empty())
        return {};
    if (name.front() == '/')
        return iconFromImageFile(name);
    const QString qname = QString::fromUtf8(name.c_str());
    return QIcon::hasThemeIcon(qname) ? QIcon::fromTheme(qname) : QIcon();
}

// The first of a themed icon's names that the theme has; the first name when none.
std::string themedIconName(GIcon* icon)
{
    if (!icon || !G_IS_THEMED_ICON(icon))
        return {};
    const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
    if (!names || !names[0])
        return {};
    for (const gchar* const* n = names; *n; ++n)
        if (QIcon::hasThemeIcon(QString::fromUtf8(*n)))
            return *n;
    return names[0];
}

QIcon toQIcon(GIcon* icon)
{
    if (!icon)
        return {};
    if (G_IS_THEMED_ICON(icon))
        return iconFromName(themedIconName(icon));
    if (G_IS_FILE_ICON(icon)) {
        GChars path(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon))));
        return path ? iconFromImageFile(path.get()) : QIcon();
    }
    return {};
}

// The program of the application's command line, as its first word: GLib's own
// answer keeps the quotes of a quoted program path.
QString executableOf(GAppInfo* app)
{
    const char* command = g_app_info_get_commandline(app);
    gchar** argv = nullptr;
    QString program;
    if (command && g_shell_parse_argv(command, nullptr, &argv, nullptr) && argv[0])
        program = QFile::decodeName(argv[0]);
    g_strfreev(argv);
    return program.isEmpty() ? QFile::decodeName(g_app_info_get_executable(app)) : program;
}

AppEntry toEntry(GAppInfo* app, bool forType)
{
    AppEntry e;
    e.id = qtext(g_app_info_get_id(app));
    e.name = qtext(g_app_info_get_display_name(app));
    e.executable = executableOf(app);
    e.icon = toQIcon(g_app_info_get_icon(app));
    e.forType = forType;
    return e;
}

// A custom command the user saved in an open-with chooser: GIO writes it to
// the user's own applications folder, hidden from menus, under a made-up id
// ("userapp-<name>-XXXXXX.desktop", or "<program>-usercreated-<n>.desktop"
// from older versions).
bool isSavedCustomCommand(GAppInfo* app)
{
    if (!G_IS_DESKTOP_APP_INFO(app))
        return false;
    const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(app));
    const char* id = g_app_info_get_id(app);
    constexpr std::string_view suffix = ".desktop";
    if (!file || !id || !std::string_view(id).ends_with(suffix))
        return false;
    GChars folder(g_path_get_dirname(file));
    GChars own(g_build_filename(g_get_user_data_dir(), "applications", nullptr));
    if (g_strcmp0(folder.get(), own.get()) != 0)
        return false;
    std::string_view stem(id);
    stem.remove_suffix(suffix.size());
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto alnum = [digit](char c) { return digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto allOf = [](std::string_view s, auto test) {
        return !s.empty() && std::all_of(s.begin(), s.end(), test);
    };
    constexpr std::string_view userapp = "userapp-";
    if (stem.size() > userapp.size() + 7 && stem.starts_with(userapp) &&
        stem[stem.size() - 7] == '-' && allOf(stem.substr(stem.size() - 6), alnum))
        return true;
    constexpr std::string_view usercreated = "-usercreated-";
    const auto at = stem.rfind(usercreated);
    return at != std::string_view::npos && at > 0 && allOf(stem.substr(at + usercreated.size()), digit);
}

// An application the chooser offers: one that takes a file, as a path or a
// URI, and that this desktop shows, or a custom command of the user's own.
bool takesFiles(GAppInfo* app)
{
    return (g_app_info_supports_files(app) || g_app_info_supports_uris(app)) &&
           (g_app_info_should_show(app) || isSavedCustomCommand(app));
}

struct Offered {
    GRef<GAppInfo> app;
    QString id;
    QString name;
    QString commandLine;
    bool recommended;
};

void offer(std::vector<Offered>& offered, std::set<QString>& ids, GAppInfo* app, bool recommended)
{
    const char* id = g_app_info_get_id(app);
    if (!id || !takesFiles(app) || !ids.insert(qtext(id)).second)
        return;
    offered.push_back({GRef<GAppInfo>(G_APP_INFO(g_object_ref(app))), qtext(id),
                       qtext(g_app_info_get_display_name(app)), qtext(g_app_info_get_commandline(app)), recommended});
}

// The type's recommended applications first, then the others, each group by
// name in the user's order. Two entries of the same name and command line are
// one application to the user (a custom command saved twice, a copy of a
// launcher): the first is kept.
std::vector<AppEntry> inChooserOrder(std::vector<Offered> offered)
{
    QCollator collator;
    std::sort(offered.begin(), offered.end(), [&collator](const Offered& a, const Offered& b) {
        if (a.recommended != b.recommended)
            return a.recommended;
        if (const int c = collator.compare(a.name, b.name); c != 0)
            return c < 0;
        return a.id < b.id;
    });
    std::vector<AppEntry> result;
    std::set<std::pair<QString, QString>> looks;
    for (const Offered& o : offered)
        if (o.commandLine.isEmpty() || looks.insert({o.name, o.commandLine}).second)
            result.push_back(toEntry(o.app.get(), o.recommended));
    return result;
}

bool launch(GAppInfo* app, const std::string& path)
{
    if (!app)
        return false;
    GRef<GFile> file = fileFor(path);
    GList files{file.get(), nullptr, nullptr};
    GError* error = nullptr;
    const bool started = g_app_info_launch(app, &files, nullptr, &error);
    std::unique_ptr<GError, GErrorFree> guard(error);
    return started;
}

bool isDesktopEntry(const std::string& path)
{
    constexpr std::string_view suffix = ".desktop";
    return path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// How long the previewer's look-up waits for the bus at each step: a bus
// that does not answer is taken for no bus.
constexpr int BusTimeoutMs = 1000;

// A connection to the bus at address, given up after BusTimeoutMs: GIO's own
// has no time limit, and a bus that takes the connection but never answers
// would hold it for ever. Runs a main loop of its own, on the calling thread.
GRef<GDBusConnection> connectWithin(const char* address, GDBusConnectionFlags flags)
{
    struct Attempt {
        GDBusConnection* bus = nullptr;
        bool done = false;
    } attempt;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GRef<GCancellable> cancel(g_cancellable_new());
    g_dbus_connection_new_for_address(
        address, flags, nullptr, cancel.get(),
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto* a = static_cast<Attempt*>(data);
            a->bus = g_dbus_connection_new_for_address_finish(result, nullptr);
            a->done = true;
        },
        &attempt);
    GSource* timeout = g_timeout_source_new(BusTimeoutMs);
    g_source_set_callback(
        timeout,
        [](gpointer c) -> gboolean {
            g_cancellable_cancel(static_cast<GCancellable*>(c));
            return G_SOURCE_REMOVE;
        },
        cancel.get(), nullptr);
    g_source_attach(timeout, context);
    while (!attempt.done)
        g_main_context_iteration(context, TRUE);
    g_source_destroy(timeout);
    g_source_unref(timeout);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return GRef<GDBusConnection>(attempt.bus);
}

// A connection of our own to a session bus that is already there, never one
// started for us; the shared one would end the program if the bus went away.
GRef<GDBusConnection> existingSessionBus()
{
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    const bool socket = runtime && ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0;
    if (!(address && *address) && !socket)
        return {};
    GChars busAddress(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!busAddress)
        return {};
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    return connectWithin(busAddress.get(), flags);
}

bool busKnowsName(GDBusConnection* bus, const char* name)
{
    GVariant* owner = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, BusTimeoutMs, nullptr, nullptr);
    if (owner) {
        gboolean has = FALSE;
        g_variant_get(owner, "(b)", &has);
        g_variant_unref(owner);
        if (has)
            return true;
    }
    GVariant* activatable = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                        "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                                                        G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, BusTimeoutMs, nullptr,
                                                        nullptr);
    if (!activatable)
        return false;
    bool found = false;
    GVariantIter* iter = nullptr;
    g_variant_get(activatable, "(as)", &iter);
    const gchar* n = nullptr;
    while (g_variant_iter_loop(iter, "&s", &n))
        if (g_strcmp0(n, name) == 0)
            found = true;
    g_variant_iter_free(iter);
    g_variant_unref(activatable);
    return found;
}

// The window the previewer should stay above, as the X11 id its ShowFile
// takes. Only X11 has such ids: a Wayland window can be named to another
// program only by an xdg-foreign handle, which this call cannot carry, and
// winId() there means nothing outside this process. 0 lets the previewer open
// as a window of its own.
gint32 previewerParent()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return 0;
    const QWindow* window = QGuiApplication::focusWindow();
    // A pop-up menu is closing as its entry runs: the previewer stays above
    // the window the menu belongs to, not above the menu that goes.
    while (window && (window->type() == Qt::Popup || window->type() == Qt::ToolTip) && window->transientParent())
        window = window->transientParent();
    if (!window || window->type() == Qt::Popup || window->type() == Qt::ToolTip) {
        window = nullptr;
        for (const QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible() && w->type() == Qt::Window) {
                window = w;
                break;
            }
    }
    return window ? static_cast<gint32>(window->winId()) : 0;
}

// How long a previewer may take to start and answer its first ShowFile.
constexpr int PreviewerStartMs = 10000;

// What the previewer on the bus made of the request.
struct BusPreview {
    bool there = false; // a previewer owns the name, or the bus can start one
    std::string error;  // its answer when it did not show the file
};

// GNOME's previewer over D-Bus, waited for off the window thread: a previewer
// that the bus has just started owns its name before it serves its object,
// so the first calls may be refused until it does.
BusPreview previewOverBus(const std::string& path, gint32 parent)
{
    static constexpr const char* Previewer = "org.gnome.NautilusPreviewer";
    GRef<GDBusConnection> bus = existingSessionBus();
    if (!bus || !busKnowsName(bus.get(), Previewer))
        return {};
    GChars uri(g_file_get_uri(fileFor(path).get()));
    BusPreview out{true, {}};
    const gint64 until = g_get_monotonic_time() + gint64(PreviewerStartMs) * 1000;
    for (;;) {
        const int left = static_cast<int>(std::max<gint64>(until - g_get_monotonic_time(), 0) / 1000);
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(bus.get(), Previewer, "/org/gnome/NautilusPreviewer", Previewer,
                                                      "ShowFile", g_variant_new("(sib)", uri.get(), parent, FALSE),
                                                      nullptr, G_DBUS_CALL_FLAGS_NONE, std::max(left, 1), nullptr, &error);
        std::unique_ptr<GError, GErrorFree> guard(error);
        if (reply) {
            g_variant_unref(reply);
            break;
        }
        const bool starting =
            g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
            g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
            g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
            g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
            g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
        if (!starting || g_get_monotonic_time() >= until) {
            if (g_dbus_error_is_remote_error(error))
                g_dbus_error_strip_remote_error(error);
            out.error = error && error->message ? error->message : "no answer";
            break;
        }
        g_usleep(200 * 1000);
    }
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    return out;
}

// The file manager's own request to show a file selected in its folder. It
// is waited for, so that a file manager that is not there or refuses is
// known; starting one by activation may take a while.
bool showItemOverBus(const std::string& path)
{
    static constexpr const char* FileManager = "org.freedesktop.FileManager1";
    static constexpr int ShowTimeoutMs = 15000;
    GRef<GDBusConnection> bus = existingSessionBus();
    if (!bus || !busKnowsName(bus.get(), FileManager))
        return false;
    GChars uri(g_file_get_uri(fileFor(path).get()));
    const gchar* uris[] = {uri.get(), nullptr};
    GVariant* reply = g_dbus_connection_call_sync(bus.get(), FileManager, "/org/freedesktop/FileManager1", FileManager,
                                                  "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, ShowTimeoutMs, nullptr, nullptr);
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

// Previewer programs that take a file as their one argument.
constexpr const char* PreviewPrograms[] = {"sushi", "gloobus-preview"};

// Started with the path's own bytes as one argument: QProcess would pass it
// through QString and lose bytes that are not UTF-8.
bool previewWithProgram(const std::string& path)
{
    for (const char* name : PreviewPrograms) {
        GChars program(g_find_program_in_path(name));
        if (!program)
            continue;
        std::string argument = absolutePath(path);
        char* argv[] = {program.get(), argument.data(), nullptr};
        GError* error = nullptr;
        const bool started = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_STDIN_FROM_DEV_NULL, nullptr, nullptr,
                                           nullptr, &error);
        std::unique_ptr<GError, GErrorFree> guard(error);
        if (started)
            return true;
    }
    return false;
}

// Figures of /proc/meminfo in kB; absent ones are -1.
std::int64_t meminfo(const char* key)
{
    std::ifstream in("/proc/meminfo");
    std::string name;
    std::int64_t value = 0;
    std::string unit;
    while (in >> name >> value) {
        std::getline(in, unit);
        if (name.size() > 1 && name.back() == ':' && name.compare(0, name.size() - 1, key) == 0)
            return value;
    }
    return -1;
}

unsigned percent(std::int64_t part, std::int64_t whole)
{
    if (part < 0 || whole <= 0)
        return 0;
    return static_cast<unsigned>(std::min<std::int64_t>(100, part * 100 / whole));
}

} // namespace

bool FreedesktopShell::openDefault(const std::string& path)
{
    GRef<GFile> file = fileFor(path);
    GRef<GAppInfo> app(g_file_query_default_handler(file.get(), nullptr, nullptr));
    return launch(app.get(), path);
}

std::vector<AppEntry> FreedesktopShell::applicationsFor(const std::string& path)
{
    std::vector<Offered> offered;
    std::set<QString> ids;
    const std::string type = contentTypeOf(path);
    GList* recommended = type.empty() ? nullptr : g_app_info_get_recommended_for_type(type.c_str());
    for (GList* l = recommended; l; l = l->next)
        offer(offered, ids, static_cast<GAppInfo*>(l->data), true);
    g_list_free_full(recommended, g_object_unref);
    GList* all = g_app_info_get_all();
    for (GList* l = all; l; l = l->next)
        offer(offered, ids, static_cast<GAppInfo*>(l->data), false);
    g_list_free_full(all, g_object_unref);
    return inChooserOrder(std::move(offered));
}

bool FreedesktopShell::launchWith(const QString& appId, const std::string& path)
{
    GRef<GDesktopAppInfo> app(g_desktop_app_info_new(appId.toUtf8().constData()));
    return launch(app ? G_APP_INFO(app.get()) : nullptr, path);
}

void FreedesktopShell::quickView(const std::string& path, QObject* context,
                                 std::function<void(const QuickViewResult&)> done)
{
    // Off the window thread, on threads that wait: the bus may take its time,
    // or never answer. The answer goes with context. The parent is asked for
    // here, on the window thread that owns the windows.
    DeliverOffThread(
        context,
        [path, parent = previewerParent()](const CancelToken&) {
            const BusPreview bus = previewOverBus(path, parent);
            if ((bus.there && bus.error.empty()) || previewWithProgram(path))
                return QuickViewResult{true, {}};
            return QuickViewResult{bus.there, QString::fromStdString(bus.error)};
        },
        std::move(done), {}, OffThreadPool::Waiting);
}

bool FreedesktopShell::startProgram(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool FreedesktopShell::openFileManager(const std::string& directory)
{
    GRef<GAppInfo> app(g_app_info_get_default_for_type("inode/directory", FALSE));
    return launch(app.get(), directory);
}

void FreedesktopShell::showInFileManager(const std::string& path, QObject* context,
                                         std::function<void(bool shown)> done)
{
    DeliverOffThread(
        context, [path](const CancelToken&) { return showItemOverBus(path); }, std::move(done), {},
        OffThreadPool::Waiting);
}

bool FreedesktopShell::fileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FileState FreedesktopShell::fileState(const std::string& path)
{
    struct stat st {};
    if (path.empty() || path.find('\0') != std::string::npos)
        return FileState::Missing;
    if (::stat(path.c_str(), &st) == 0)
        return S_ISREG(st.st_mode)   ? FileState::Present
               : S_ISDIR(st.st_mode) ? FileState::Folder
                                     : FileState::Missing;
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return FileState::Missing;
    default: return FileState::Unreachable; // no permission, I/O error, a stale or dropped network mount
    }
}

std::vector<std::string> FreedesktopShell::mountPoints()
{
    // procfs answers from the kernel's table, never from the mounted file systems.
    std::string table;
    std::FILE* f = std::fopen("/proc/self/mounts", "re");
    if (!f)
        return {};
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;)
        table.append(block, n);
    std::fclose(f);
    return MountTable::Parse(table);
}

std::optional<std::int64_t> FreedesktopShell::entrySize(const std::string& path)
{
    struct stat st {};
    if (path.empty() || (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0))
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

QDateTime FreedesktopShell::fileAge(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(st.st_mtim.tv_sec));
}

std::optional<std::string> FreedesktopShell::longName(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

FileTypeInfo FreedesktopShell::fileType(const std::string& path)
{
    FileTypeInfo info;
    const std::string type = registeredTypeOfName(path);
    if (type.empty())
        return info;
    info.registered = true;
    GChars mime(g_content_type_get_mime_type(type.c_str()));
    info.mimeType = qtext(mime ? mime.get() : type.c_str());
    GChars description(g_content_type_get_description(type.c_str()));
    info.description = qtext(description.get());
    GRef<GIcon> icon(g_content_type_get_icon(type.c_str()));
    info.iconLocation = themedIconName(icon.get());
    info.icon = toQIcon(icon.get());
    return info;
}

QIcon FreedesktopShell::fileIcon(const std::string& path)
{
    if (isDesktopEntry(path)) {
        GKeyFile* keys = g_key_file_new();
        QIcon icon;
        if (g_key_file_load_from_file(keys, path.c_str(), G_KEY_FILE_NONE, nullptr)) {
            GChars name(g_key_file_get_string(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_ICON, nullptr));
            if (name)
                icon = iconFromName(name.get());
        }
        g_key_file_free(keys);
        return icon;
    }
    // Image files by their type, or by a suffix that Qt reads as a picture.
    const std::string type = registeredTypeOfName(path);
    const bool image = !type.empty() && g_content_type_is_a(type.c_str(), "image/*");
    const std::string extension = SplitFilePath(path).extension;
    const QByteArray suffix = QByteArray::fromStdString(extension).mid(1).toLower();
    if (!image && (suffix.isEmpty() || !QImageReader::supportedImageFormats().contains(suffix)))
        return {};
    return iconFromImageFile(path);
}

QIcon FreedesktopShell::extractIcon(const std::string& file, int index)
{
    // An icon name or file holds one icon.
    if (index != 0)
        return {};
    return file.empty() || file.front() == '/' ? fileIcon(file) : iconFromName(file);
}

std::optional<AppEntry> FreedesktopShell::defaultApplication(const std::string& path)
{
    GRef<GFile> file = fileFor(path);
    GRef<GAppInfo> app(g_file_query_default_handler(file.get(), nullptr, nullptr));
    if (!app)
        return std::nullopt;
    return toEntry(app.get(), true);
}

FreeResources FreedesktopShell::freeResources()
{
    FreeResources r;
    // Kernel: memory still available to programs.
    r.kernel = percent(meminfo("MemAvailable"), meminfo("MemTotal"));
    // User: free swap; a system without swap has none to run out of.
    const std::int64_t swapTotal = meminfo("SwapTotal");
    r.user = swapTotal == 0 ? 100 : percent(meminfo("SwapFree"), swapTotal);
    // GDI: file descriptors this process may still open.
    struct rlimit limit {};
    std::int64_t open = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                ++open;
        ::closedir(d);
    }
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        r.gdi = percent(static_cast<std::int64_t>(limit.rlim_cur) - open, static_cast<std::int64_t>(limit.rlim_cur));
    else
        r.gdi = 100;
    return r;
}

DiskSpace FreedesktopShell::diskSpace(const std::string& directory)
{
    QStorageInfo info(QFile::decodeName(QByteArray::fromStdString(directory)));
    if (!info.isValid())
        return {};
    return {info.bytesTotal(), info.bytesAvailable()};
}
