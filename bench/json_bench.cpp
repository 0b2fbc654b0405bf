// Parses the same well-formed JSON documents with AnalizarJSON and with nlohmann::json, and prints
// the ratio of their throughputs measured in this run (above 1: AnalizarJSON is faster).
//
// Each parser starts from the text in its own form: AnalizarJSON from the QString the program
// holds, nlohmann::json from the UTF-8 bytes it reads. Throughput counts the UTF-8 bytes of the
// document for both; the times include freeing each tree.
#include "json/json_parser.h"

#include <QString>

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

// About `size` bytes of records: objects, nested arrays and objects, strings with escapes and
// accented letters, integers, decimals with and without exponents, booleans and null.
std::string makeDocument(std::size_t size) {
    std::mt19937 random(20260312);
    std::uniform_int_distribution<int> cents(0, 9999999);
    std::uniform_int_distribution<int> small(0, 999);
    const char* const descriptions[] = {
        "Cami\xc3\xb3n \\\"pesado\\\" de carga", "Utilitario\\tliviano",
        "Acoplado \\u00e9xtra\\nl\xc3\xadnea 2", "Moto",
        "Ruta C:\\\\flota\\\\unidades",
    };
    std::string text = "[";
    for (int record = 0; text.size() < size; ++record) {
        if (record > 0)
            text += ",\n";
        const int price = cents(random);
        text += "{\"id\":" + std::to_string(record) + ",\"codigo\":\"V" + std::to_string(record % 7919) +
                "\",\"descripcion\":\"" + descriptions[record % 5] +
                "\",\"precio\":" + std::to_string(price / 100) + "." + std::to_string(price % 100) +
                ",\"peso\":" + std::to_string(small(random)) +
                "e-2,\"activo\":" + (record % 3 ? "true" : "false") + ",\"baja\":null,\"ejes\":[" +
                std::to_string(small(random)) + "," + std::to_string(-small(random)) +
                ",1.25E+2],\"medidas\":{\"largo\":12.5,\"ancho\":" + std::to_string(small(random)) +
                ".75,\"notas\":[\"a\",\"b\\/c\",{}]}}";
    }
    text += "]";
    return text;
}

const std::string& document() {
    static const std::string text = makeDocument(segunModo(4u << 20, 64u << 10)); // 64 KiB in the short mode
    return text;
}

void BM_AnalizarJSON(benchmark::State& state) {
    const QString text = QString::fromStdString(document());
    for (auto _ : state) {
        json::JsonValue tree = json::AnalizarJSON(text);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}

void BM_nlohmann_json(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        nlohmann::json tree = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Several repetitions of each; the ratio compares the fastest repetition of each, which varies
// least on a machine shared with other work.
BENCHMARK(BM_AnalizarJSON)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(segunModo(5, 1))
    ->MinTime(segunModo(0.5, 0.01));
BENCHMARK(BM_nlohmann_json)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(segunModo(5, 1))
    ->MinTime(segunModo(0.5, 0.01));

} // namespace

int main(int argc, char** argv) {
    // Both parsers must read the document in full before they are compared.
    const json::JsonValue tree = json::AnalizarJSON(QString::fromStdString(document()));
    const nlohmann::json reference = nlohmann::json::parse(document());
    if (!json::ErroresJSON().isEmpty() || !tree.isArray() ||
        tree.toArray().Count() != static_cast<qsizetype>(reference.size())) {
        std::fprintf(stderr, "the documents do not parse alike: %s\n",
                     qPrintable(json::ErroresJSON().left(200)));
        return 1;
    }
    std::printf("document: %zu bytes, %zu records\n", document().size(), reference.size());

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    reporter.runBenchmarks();

    const auto throughput = reporter.ratio("BM_nlohmann_json", "BM_AnalizarJSON");
    if (!throughput) {
        std::printf(
            "throughput ratio AnalizarJSON / nlohmann::json: not measured (both benchmarks must run)\n");
        return 1;
    }
    std::printf("throughput ratio AnalizarJSON / nlohmann::json: %.2f\n", *throughput);
    return 0;
}
