// The bench's yardstick as a whole process: a file read, parsed with
// nlohmann::json and written back indented, as the session bench does it
// in its own process. Beside a whole symprops process it shows what any
// process pays that the yardstick run in place does not: its start and
// end, and fresh memory from the kernel.
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench_PlainProcess DOCUMENT OUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const auto json = nlohmann::json::parse(text.str());
    std::ofstream(argv[2], std::ios::binary | std::ios::trunc) << json.dump(2) << '\n';
    return in ? 0 : 1;
}
