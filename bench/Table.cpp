/*
 * Collects the rows that static initializers register, runs each once as a benchmark and prints
 * its label as a line of the table.
 */
#include "Table.h"

#include <iostream>
#include <map>

namespace {
using Measure = Row (*)();

std::map<int, std::pair<const char*, Measure>>& Rows()
{
    // Made on first use, because rows register from other files before main, in no fixed order.
    static std::map<int, std::pair<const char*, Measure>> rows;
    return rows;
}

void Run(benchmark::State& state, Measure measure)
{
    while (state.KeepRunning())
    {
        const Row row = measure();
        state.SetLabel(Text("| ", row.work, " | ", row.measured, " | ", row.target, " | ",
                            row.met ? "yes" : "no", " |"));
    }
}

class RowPrinter : public benchmark::BenchmarkReporter
{
    // True lets the runs go on; nothing of the context is printed.
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::cout << runs.front().report_label << std::endl;
    }
};
} // namespace

bool RegisterRow(int position, const char* name, Measure measure)
{
    // A position that is taken keeps its first row, and the result is false.
    return Rows().try_emplace(position, name, measure).second;
}

int main(int argc, char** argv)
{
    for (const auto& [position, row] : Rows())
        benchmark::RegisterBenchmark(row.first, &Run, row.second)->Iterations(1);
    benchmark::Initialize(&argc, argv);
    RowPrinter printer;
    benchmark::RunSpecifiedBenchmarks(&printer);
}
