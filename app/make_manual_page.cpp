// Writes the manual page karamerio(6) from the option table:
//   karamerio_manual_page VERSION DATE OUTPUT
#include <fstream>
#include <iostream>

#include "app/manual_page.h"

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::cerr << "usage: karamerio_manual_page VERSION DATE OUTPUT\n";
        return 2;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << karamerio::manualPage(argv[1], argv[2]);
    return out.good() ? 0 : 1;
}
