#pragma once

#include <QList>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture/decoder_factory.h"
#include "decoders/common/line_decoder.h"
#include "decoders/vx90/vx90_tables.h"

namespace support {

// Decoders for the capture tests. Each object answers the next scripted line on its first call
// and "HELD" on any later one, so a reused object shows at once. Creation can be made to fail.
class ScriptedDecoderFactory : public capture::DecoderFactory {
public:
    std::unique_ptr<capture::Decoder> create(const std::string& className) override {
        createdNames.push_back(className);
        if (!createFailure.empty()) throw std::runtime_error(createFailure);
        const std::string line = lines.isEmpty() ? "DCV, 1.23456E+0\r\n" : lines.takeFirst();
        return std::make_unique<Scripted>(line, *this);
    }

    QList<std::string> lines;   // what the next objects answer
    std::string createFailure;  // non-empty: create() throws this
    std::string callFailure;    // non-empty: decode() throws this
    std::vector<std::string> createdNames;
    std::vector<std::vector<std::uint8_t>> frames;  // every frame decoded
    int alive = 0;

private:
    class Scripted : public capture::Decoder {
    public:
        Scripted(std::string line, ScriptedDecoderFactory& f) : m_line(std::move(line)), m_f(f) {
            ++m_f.alive;
        }
        ~Scripted() override { --m_f.alive; }
        std::string decode(std::span<const std::uint8_t> frame) override {
            m_f.frames.emplace_back(frame.begin(), frame.end());
            if (!m_f.callFailure.empty()) throw std::runtime_error(m_f.callFailure);
            return m_calls++ == 0 ? m_line : "HELD";
        }

    private:
        std::string m_line;
        ScriptedDecoderFactory& m_f;
        int m_calls = 0;
    };
};

// The real VX-90 decoding core behind the factory interface, without the component layer.
class CoreDecoderFactory : public capture::DecoderFactory {
public:
    std::unique_ptr<capture::Decoder> create(const std::string&) override {
        return std::make_unique<Core>();
    }

private:
    class Core : public capture::Decoder {
    public:
        std::string decode(std::span<const std::uint8_t> frame) override {
            return m_decoder.decode(frame).line;
        }

    private:
        decoders::LineDecoder m_decoder{decoders::vx90Tables()};
    };
};

}  // namespace support
