// case_check CASE_DIR WORK_DIR STATUS
// Judges one session that another runner (symhost.exe under Wine) ran on
// a copy of the case in WORK_DIR: its document copy (or folder), WORK_DIR/log,
// WORK_DIR/stdout, WORK_DIR/stderr and WORK_DIR/registry.json, with the exit
// status STATUS.
// Prints each difference and exits 1 when there is one, 2 when it cannot judge.
#include "tests/support/CaseCheck.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: case_check CASE_DIR WORK_DIR STATUS\n";
        return 2;
    }
    try {
        namespace fs = std::filesystem;
        const casecheck::Case c = casecheck::LoadCase(argv[1]);
        const fs::path work = argv[2];
        casecheck::Outcome outcome;
        outcome.status = std::stoi(argv[3]);
        outcome.errorText = casecheck::ReadFile(work / "stderr");
        outcome.log = casecheck::ReadFile(work / "log");
        outcome.out = casecheck::ReadFile(work / "stdout");
        outcome.document = work / c.input.filename();
        outcome.registry = work / "registry.json";
        const auto problems = casecheck::Compare(c, outcome, casecheck::KeyCase::Folded);
        for (const auto& p : problems) std::cout << "    " << p << '\n';
        return problems.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "case_check: " << e.what() << '\n';
        return 2;
    }
}
