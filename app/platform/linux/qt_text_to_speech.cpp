/*
 * Reads text aloud through Qt TextToSpeech when the build has it; without it, speaking, stopping
 * and voice changes do nothing. make() probes the engine step by step and gives either a ready
 * object or an UnavailableFacility with the reason. The engine enters the object already checked
 * and set to Vietnamese, so the other methods use it without a null test.
 */
#include "platform/linux/qt_text_to_speech.h"

#include <QLocale>
#include <algorithm>
#include <optional>

#ifdef VX_HAVE_TEXTTOSPEECH
#include <QTextToSpeech>
#else
// An empty but complete type lets the unique_ptr member be destroyed in a build without the Qt
// module.
class QTextToSpeech {};
#endif

namespace vx::platform {

QtTextToSpeech::QtTextToSpeech(std::unique_ptr<QTextToSpeech> engine)
    : m_engine(std::move(engine))
{
}

QtTextToSpeech::~QtTextToSpeech() = default;

void QtTextToSpeech::speak(const QString &text)
{
#ifdef VX_HAVE_TEXTTOSPEECH
    m_engine->say(text);
#else
    Q_UNUSED(text);
#endif
}

void QtTextToSpeech::stop()
{
#ifdef VX_HAVE_TEXTTOSPEECH
    m_engine->stop();
#endif
}

TextToSpeech::Voice QtTextToSpeech::qtValues(const Voice &voice)
{
    Voice qt = voice;
    // A rate of 1.0 becomes 0, 0.5 becomes -0.5, and 2.5 gives 1.5, which is clamped to 1.
    qt.rate = std::clamp(voice.rate - 1.0, -1.0, 1.0);
    qt.volume = std::clamp(voice.volume, 0.0, 1.0);
    qt.pitch = std::clamp(voice.pitch - 1.0, -1.0, 1.0);
    return qt;
}

void QtTextToSpeech::setVoice(const Voice &voice)
{
#ifdef VX_HAVE_TEXTTOSPEECH
    const Voice qt = qtValues(voice);
    // An empty language keeps the locale already on the engine.
    if (!qt.language.isEmpty())
        m_engine->setLocale(QLocale(QString(qt.language).replace(QLatin1Char('-'), QLatin1Char('_'))));
    m_engine->setRate(qt.rate);
    m_engine->setVolume(qt.volume);
    m_engine->setPitch(qt.pitch);
#else
    Q_UNUSED(voice);
#endif
}

std::shared_ptr<Facility> QtTextToSpeech::make()
{
#ifdef VX_HAVE_TEXTTOSPEECH
    const QString engineName = QStringLiteral("speechd");
    if (!QTextToSpeech::availableEngines().contains(engineName))
        return std::make_shared<UnavailableFacility>(
            QStringLiteral("không có bộ đọc văn bản speech-dispatcher trên máy này"));
    auto engine = std::make_unique<QTextToSpeech>(engineName);
    if (engine->state() == QTextToSpeech::Error)
        return std::make_shared<UnavailableFacility>(
            QStringLiteral("không kết nối được speech-dispatcher: ") + engine->errorString());
    // espeak-ng names its voice "vi"; the daemon may list it with or without a country.
    std::optional<QLocale> vietnamese;
    // Each Vietnamese locale replaces the one before it until one for Vietnam ends the search;
    // without such a match the last one found is used.
    for (const QLocale &locale : engine->availableLocales())
        if (locale.language() == QLocale::Vietnamese) {
            vietnamese = locale;
            if (locale.territory() == QLocale::Vietnam)
                break;
        }
    if (!vietnamese)
        return std::make_shared<UnavailableFacility>(
            QStringLiteral("không có giọng đọc tiếng Việt trên máy này"));
    engine->setLocale(*vietnamese);
    // Voices are listed for the engine's current locale, so this check has to follow setLocale.
    if (engine->availableVoices().isEmpty())
        return std::make_shared<UnavailableFacility>(
            QStringLiteral("không có giọng đọc tiếng Việt trên máy này"));
    return std::make_shared<QtTextToSpeech>(std::move(engine));
#else
    return std::make_shared<UnavailableFacility>(
        QStringLiteral("bản này được dựng không có Qt TextToSpeech"));
#endif
}

} // namespace vx::platform

void vx_create_text_to_speech(QWidget *, std::shared_ptr<vx::platform::Facility> *facility)
{
    *facility = vx::platform::QtTextToSpeech::make();
}
