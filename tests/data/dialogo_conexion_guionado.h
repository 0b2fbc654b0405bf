#pragma once

#include "data/db_dll.h"

#include <deque>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace data_testing {

// The connection dialog as a test drives it: each showing records what the dialog was filled
// with and answers with the next queued parameters (std::nullopt: the operator cancelled).
class DialogoConexionGuionado final : public data::DialogoConexion {
public:
    DialogoConexionGuionado() { data::setDialogoConexion(this); }
    ~DialogoConexionGuionado() override { data::setDialogoConexion(nullptr); }

    void responder(std::optional<data::ParametrosConexion> respuesta) {
        respuestas.push_back(std::move(respuesta));
    }

    bool Mostrar(data::ParametrosConexion& datos) override {
        mostrados.push_back(datos);
        if (respuestas.empty()) {
            ADD_FAILURE() << "the connection dialog was shown without a queued answer";
            return false;
        }
        auto respuesta = std::move(respuestas.front());
        respuestas.pop_front();
        if (!respuesta)
            return false;
        datos = *respuesta;
        return true;
    }
    void Ocultar() override { ++ocultado; }

    std::deque<std::optional<data::ParametrosConexion>> respuestas;
    std::vector<data::ParametrosConexion> mostrados;
    int ocultado = 0;
};

} // namespace data_testing
