// rtf RECORDFILE RTFFILE WINDOW: writes the RTF file of a record file.
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: rtf RECORDFILE RTFFILE WINDOW\n");
        return 2;
    }
    std::fprintf(stderr, "rtf: the record file reader is not built yet\n");
    return 1;
}
