// Plays a signal into a JACK client's inputs and captures its outputs, the way a
// musician's interface would, from two clients of its own: the player comes before the
// client under test in every cycle and the recorder after it, so a capture without
// latency lines up with the signal frame for frame. The exact comparison runs with the
// server freewheeling, the soak on its clock.
//
//   live_probe signal FILE SECONDS RATE     writes the test signal as a float WAV
//   live_probe play CLIENT IN.wav OUT.wav   plays IN through CLIENT, captures OUT.wav
//   live_probe soak CLIENT SECONDS          plays a tone for SECONDS, counts xruns
//   live_probe compare A.wav B.wav          exits 0 only if the samples are identical
//
// play and soak print "xruns N" and the client's latencies as JACK reports them.

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr int channels = 2;

    [[noreturn]] void fail (const std::string& message)
    {
        std::fprintf (stderr, "live_probe: %s\n", message.c_str());
        std::exit (1);
    }

    struct Audio
    {
        unsigned rate = 0;
        std::vector<float> frames; // interleaved stereo
        size_t length() const
        {
            return frames.size() / channels;
        }
    };

    void put32 (std::ofstream& out, uint32_t value)
    {
        const unsigned char bytes[4] = { (unsigned char) value, (unsigned char) (value >> 8), (unsigned char) (value >> 16),
                                         (unsigned char) (value >> 24) };
        out.write (reinterpret_cast<const char*> (bytes), 4);
    }

    void put16 (std::ofstream& out, uint16_t value)
    {
        const unsigned char bytes[2] = { (unsigned char) value, (unsigned char) (value >> 8) };
        out.write (reinterpret_cast<const char*> (bytes), 2);
    }

    void writeWav (const std::string& path, const Audio& audio)
    {
        std::ofstream out (path, std::ios::binary);
        const auto dataBytes = static_cast<uint32_t> (audio.frames.size() * sizeof (float));
        out.write ("RIFF", 4);
        put32 (out, 36 + dataBytes);
        out.write ("WAVEfmt ", 8);
        put32 (out, 16);
        put16 (out, 3); // IEEE float
        put16 (out, channels);
        put32 (out, audio.rate);
        put32 (out, audio.rate * channels * 4);
        put16 (out, channels * 4);
        put16 (out, 32);
        out.write ("data", 4);
        put32 (out, dataBytes);
        out.write (reinterpret_cast<const char*> (audio.frames.data()), dataBytes);

        if (!out.flush())
            fail ("cannot write " + path);
    }

    uint32_t get32 (const unsigned char* bytes)
    {
        return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32_t (bytes[3]) << 24);
    }

    // Stereo 32-bit float only, which is all this probe and krellform-render's float
    // output write; any chunk between fmt and data is skipped.
    Audio readWav (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);
        std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

        if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
            fail (path + " is no WAV file");

        Audio audio;
        bool floatStereo = false;

        for (size_t at = 12; at + 8 <= bytes.size();)
        {
            const auto size = get32 (bytes.data() + at + 4);
            const auto* body = bytes.data() + at + 8;

            if (at + 8 + size > bytes.size())
                fail (path + " is truncated");

            if (std::memcmp (bytes.data() + at, "fmt ", 4) == 0 && size >= 16)
            {
                const auto format = body[0] | (body[1] << 8);
                floatStereo = (format == 3 || format == 0xfffe) && (body[2] | (body[3] << 8)) == channels
                              && (body[14] | (body[15] << 8)) == 32;
                audio.rate = get32 (body + 4);
            }
            else if (std::memcmp (bytes.data() + at, "data", 4) == 0)
            {
                if (!floatStereo)
                    fail (path + " is not stereo 32-bit float");
                audio.frames.resize (size / sizeof (float));
                std::memcpy (audio.frames.data(), body, audio.frames.size() * sizeof (float));
                return audio;
            }

            at += 8 + size + (size & 1);
        }

        fail (path + " has no data");
    }

    // A chord through a slow swell, noise bursts and silence between: both channels
    // differ, quiet passages test the small values, loud ones drive the clipper.
    Audio testSignal (double seconds, unsigned rate)
    {
        Audio audio;
        audio.rate = rate;
        const auto length = static_cast<size_t> (seconds * rate);
        audio.frames.resize (length * channels);
        std::mt19937 random (20);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        for (size_t i = 0; i < length; ++i)
        {
            const auto t = double (i) / rate;
            const auto swell = 0.5 - 0.5 * std::cos (2.0 * M_PI * t / seconds);
            const auto chord = std::sin (2.0 * M_PI * 110.0 * t) + 0.5 * std::sin (2.0 * M_PI * 277.0 * t);
            const auto burst = (i / 4096) % 5 == 3 ? 0.3 * noise (random) : 0.0;
            const auto gap = (i / 8192) % 7 == 6 ? 0.0 : 1.0;
            audio.frames[i * channels] = static_cast<float> (gap * (swell * 1.4 * chord + burst));
            audio.frames[i * channels + 1] = static_cast<float> (gap * (swell * 0.7 * chord - burst));
        }

        return audio;
    }

    struct Session
    {
        jack_client_t* player = nullptr;
        jack_client_t* recorder = nullptr;
        jack_port_t* outs[channels] {};
        jack_port_t* ins[channels] {};
        const Audio* signal = nullptr;
        bool loop = false;
        std::vector<float> captured;
        std::atomic<bool> armed { false };
        std::atomic<bool> started { false };
        std::atomic<jack_nframes_t> startFrame { 0 };
        std::atomic<size_t> capturedFrames { 0 };
        std::atomic<int> xruns { 0 };
    };

    int play (jack_nframes_t frames, void* argument)
    {
        auto& session = *static_cast<Session*> (argument);
        const auto now = jack_last_frame_time (session.player);

        if (session.armed && !session.started)
        {
            session.startFrame = now;
            session.started = true;
        }

        const auto& signal = *session.signal;

        for (int c = 0; c < channels; ++c)
        {
            auto* out = static_cast<float*> (jack_port_get_buffer (session.outs[c], frames));

            for (jack_nframes_t i = 0; i < frames; ++i)
            {
                auto position = session.started ? size_t (now - session.startFrame + i) : signal.length();

                if (session.loop)
                    position %= signal.length();

                out[i] = position < signal.length() ? signal.frames[position * channels + c] : 0.0f;
            }
        }

        return 0;
    }

    int record (jack_nframes_t frames, void* argument)
    {
        auto& session = *static_cast<Session*> (argument);

        if (!session.started)
            return 0;

        const auto position = size_t (jack_last_frame_time (session.recorder) - session.startFrame);
        const auto room = session.captured.size() / channels;

        for (int c = 0; c < channels; ++c)
        {
            const auto* in = static_cast<const float*> (jack_port_get_buffer (session.ins[c], frames));

            for (jack_nframes_t i = 0; i < frames && position + i < room; ++i)
                session.captured[(position + i) * channels + c] = in[i];
        }

        session.capturedFrames = std::min (room, position + frames);
        return 0;
    }

    int countXrun (void* argument)
    {
        ++static_cast<Session*> (argument)->xruns;
        return 0;
    }

    jack_client_t* openClient (const char* name)
    {
        jack_status_t status;
        auto* client = jack_client_open (name, JackNoStartServer, &status);

        if (client == nullptr)
            fail (std::string ("cannot reach the JACK server as ") + name);

        return client;
    }

    void connect (jack_client_t* client, const std::string& from, const std::string& to)
    {
        const auto error = jack_connect (client, from.c_str(), to.c_str());

        if (error != 0 && error != EEXIST)
            fail ("cannot connect " + from + " to " + to);
    }

    // The client under test is heard only through the probe: whatever else its ports
    // were connected to (the framework connects them to the system's) is cut.
    void isolate (jack_client_t* client, const std::string& port)
    {
        auto* handle = jack_port_by_name (client, port.c_str());

        if (handle == nullptr)
            fail ("no port " + port);

        if (const auto** connections = jack_port_get_all_connections (client, handle))
        {
            for (auto** other = connections; *other != nullptr; ++other)
                if (std::strncmp (*other, "live_probe", 10) != 0)
                    jack_disconnect (client, *other, port.c_str()) == 0
                        || jack_disconnect (client, port.c_str(), *other) == 0;
            jack_free (connections);
        }
    }

    void printLatency (jack_client_t* client, const std::string& port)
    {
        auto* handle = jack_port_by_name (client, port.c_str());
        jack_latency_range_t capture, playback;
        jack_port_get_latency_range (handle, JackCaptureLatency, &capture);
        jack_port_get_latency_range (handle, JackPlaybackLatency, &playback);
        std::printf ("latency %s capture %u %u playback %u %u\n", port.c_str(), capture.min, capture.max, playback.min,
                     playback.max);
    }

    // Runs the signal through the client; returns the capture, as long as the signal.
    Audio run (const std::string& target, const Audio& signal, bool loop, double seconds)
    {
        Session session;
        session.signal = &signal;
        session.loop = loop;
        session.player = openClient ("live_probe_player");
        session.recorder = openClient ("live_probe_recorder");
        const auto rate = jack_get_sample_rate (session.player);

        if (rate != signal.rate)
            fail ("the server runs at " + std::to_string (rate) + " Hz, the signal at " + std::to_string (signal.rate));

        const auto capturedLength = loop ? size_t (seconds * rate) : signal.length();
        session.captured.assign (capturedLength * channels, 0.0f);

        for (int c = 0; c < channels; ++c)
        {
            const auto name = "channel_" + std::to_string (c + 1);
            session.outs[c] = jack_port_register (session.player, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            session.ins[c] = jack_port_register (session.recorder, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        }

        jack_set_process_callback (session.player, play, &session);
        jack_set_process_callback (session.recorder, record, &session);
        jack_set_xrun_callback (session.player, countXrun, &session);

        if (jack_activate (session.player) != 0 || jack_activate (session.recorder) != 0)
            fail ("cannot activate the probe's clients");

        for (int c = 0; c < channels; ++c)
        {
            const auto in = target + ":in_" + std::to_string (c + 1);
            const auto out = target + ":out_" + std::to_string (c + 1);
            isolate (session.player, in);
            isolate (session.player, out);
            connect (session.player, jack_port_name (session.outs[c]), in);
            connect (session.player, out, jack_port_name (session.ins[c]));
        }

        // Connections settle in the server's own time; a few periods of silence first.
        std::this_thread::sleep_for (std::chrono::milliseconds (300));

        // An exact comparison runs the server freewheeling: every cycle of every client,
        // one after another as fast as they go, so that a loaded machine can neither
        // drop nor repeat one. The soak keeps the server's clock.
        if (!loop && jack_set_freewheel (session.player, 1) != 0)
            fail ("the server does not freewheel");

        session.xruns = 0;
        session.armed = true;

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (capturedLength / double (rate) + 30.0);

        while (session.capturedFrames < capturedLength)
        {
            if (std::chrono::steady_clock::now() > deadline)
                fail ("the capture did not finish");
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }

        if (!loop)
            jack_set_freewheel (session.player, 0);

        for (const char* port : { ":in_1", ":out_1" })
            printLatency (session.player, target + port);

        std::printf ("xruns %d\n", session.xruns.load());
        jack_client_close (session.recorder);
        jack_client_close (session.player);

        Audio capture;
        capture.rate = rate;
        capture.frames = std::move (session.captured);
        return capture;
    }

    int compare (const Audio& a, const Audio& b)
    {
        if (a.rate != b.rate || a.length() != b.length())
        {
            std::printf ("different: %u Hz, %zu frames against %u Hz, %zu frames\n", a.rate, a.length(), b.rate, b.length());
            return 1;
        }

        for (size_t i = 0; i < a.frames.size(); ++i)
        {
            if (std::memcmp (&a.frames[i], &b.frames[i], sizeof (float)) != 0)
            {
                std::printf ("different from frame %zu, channel %zu: %.9g against %.9g\n", i / channels, i % channels,
                             a.frames[i], b.frames[i]);
                return 1;
            }
        }

        std::printf ("identical: %zu frames\n", a.length());
        return 0;
    }
}

int main (int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";

    if (mode == "signal" && argc == 5)
        writeWav (argv[2], testSignal (std::atof (argv[3]), unsigned (std::atoi (argv[4]))));
    else if (mode == "play" && argc == 5)
        writeWav (argv[4], run (argv[2], readWav (argv[3]), false, 0.0));
    else if (mode == "soak" && argc == 4)
    {
        jack_client_t* rateProbe = openClient ("live_probe_rate");
        const auto rate = jack_get_sample_rate (rateProbe);
        jack_client_close (rateProbe);
        const auto capture = run (argv[2], testSignal (7.0, rate), true, std::atof (argv[3]));
        // The client must still be playing at the end: the last second is not silent.
        float loudest = 0.0f;
        for (size_t i = capture.frames.size() - rate * channels; i < capture.frames.size(); ++i)
            loudest = std::max (loudest, std::fabs (capture.frames[i]));
        std::printf ("loudest in the last second %g\n", loudest);
        return loudest > 0.01f ? 0 : 1;
    }
    else if (mode == "compare" && argc == 4)
        return compare (readWav (argv[2]), readWav (argv[3]));
    else
        fail ("usage: live_probe signal FILE SECONDS RATE | play CLIENT IN OUT | soak CLIENT SECONDS | compare A B");

    return 0;
}
