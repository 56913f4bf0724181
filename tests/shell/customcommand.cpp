// Saves a custom command as a desktop's own open-with chooser does, through
// GIO: "qly_customcommand NAME TYPE PROGRAM [ARGUMENT...]" makes the entry
// and marks it as the last one used for the type.
#include <gio/gio.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    std::string command;
    for (int i = 3; i < argc; ++i) {
        gchar* quoted = g_shell_quote(argv[i]);
        command += (command.empty() ? "" : " ") + std::string(quoted);
        g_free(quoted);
    }
    GError* error = nullptr;
    GAppInfo* app = g_app_info_create_from_commandline(command.c_str(), argv[1], G_APP_INFO_CREATE_NONE, &error);
    const bool saved = app && g_app_info_set_as_last_used_for_type(app, argv[2], &error);
    if (!saved)
        std::fprintf(stderr, "qly_customcommand: %s\n", error ? error->message : "not saved");
    if (error)
        g_error_free(error);
    if (app)
        g_object_unref(app);
    return saved ? 0 : 1;
}
