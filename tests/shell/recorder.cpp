// Records how it was started: its program name and each argument, every one
// followed by a NUL byte, in the file that QLY_RECORD_FILE names. The file
// appears whole, through a rename, so a reader never sees half of it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const char* out = std::getenv("QLY_RECORD_FILE");
    if (!out || argc < 1)
        return 2;
    const std::string tmp = std::string(out) + ".part";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return 3;
    const char* name = std::strrchr(argv[0], '/');
    name = name ? name + 1 : argv[0];
    std::fwrite(name, 1, std::strlen(name) + 1, f);
    for (int i = 1; i < argc; ++i)
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
    if (std::fclose(f) != 0)
        return 4;
    return std::rename(tmp.c_str(), out) == 0 ? 0 : 5;
}
