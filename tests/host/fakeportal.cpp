// Stands in for the XDG desktop portal's settings on a private session bus.
//
//   fakeportal answer <n>   Read and ReadOne answer color-scheme n (a uint32)
//   fakeportal error        they answer org.freedesktop.portal.Error.NotFound
//   fakeportal silent       they never answer
//
// Prints "ready" once it owns the name. Every line "<namespace> <key> <n>" on stdin is sent
// out as SettingChanged with n as a uint32.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

const QString colourSchemeGroup = QStringLiteral("org.freedesktop.appearance");
const QString colourSchemeKey = QStringLiteral("color-scheme");

class Settings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
    Q_PROPERTY(uint version READ version CONSTANT)

public:
    enum class Mode { Answer, Error, Silent };

    Settings(Mode mode, uint value) : m_mode(mode), m_value(value) {}

    uint version() const { return 2; }

public slots:
    // The old method wraps the value in one variant more than ReadOne does.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        return QDBusVariant(QVariant::fromValue(ReadOne(group, key)));
    }

    QDBusVariant ReadOne(const QString &group, const QString &key)
    {
        if (m_mode == Mode::Silent) {
            setDelayedReply(true);
            m_unanswered.append(message());
        } else if (m_mode == Mode::Error || group != colourSchemeGroup || key != colourSchemeKey) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
        }
        return QDBusVariant(QVariant::fromValue(m_value));
    }

signals:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    Mode m_mode;
    uint m_value;
    QList<QDBusMessage> m_unanswered;  // kept, so that the bus does not answer for us
};

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    Settings::Mode mode = Settings::Mode::Answer;
    uint value = 0;
    if (args.value(0) == QLatin1String("answer") && args.size() == 2) {
        value = args.at(1).toUInt();
    } else if (args.value(0) == QLatin1String("error")) {
        mode = Settings::Mode::Error;
    } else if (args.value(0) == QLatin1String("silent")) {
        mode = Settings::Mode::Silent;
    } else {
        std::fprintf(stderr, "usage: fakeportal answer <n> | error | silent\n");
        return 2;
    }

    qRegisterMetaType<QDBusVariant>();  // or QtDBus cannot relay SettingChanged
    Settings settings(mode, value);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &settings,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                    | QDBusConnection::ExportAllProperties)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "fakeportal: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }

    QByteArray pending;
    QSocketNotifier lines(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&lines, &QSocketNotifier::activated, &settings, [&] {
        char chunk[256];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            lines.setEnabled(false);  // the test closed our stdin
            return;
        }
        pending.append(chunk, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QList<QByteArray> words = pending.left(end).simplified().split(' ');
            if (words.size() != 3)
                continue;
            emit settings.SettingChanged(QString::fromUtf8(words.at(0)), QString::fromUtf8(words.at(1)),
                                         QDBusVariant(QVariant::fromValue(words.at(2).toUInt())));
        }
    });

    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "fakeportal.moc"
