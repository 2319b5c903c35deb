// Writes the application icon: as .ico with every size of it (the Windows
// resources), or as .png of the 32 x 32 drawing (the desktop entry), to the
// files named by the arguments, by their endings.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QtEndian>
#include <cstdio>

#include "Resources.h"

namespace {

// An ICO of PNG images, as Windows has read them since Vista: a header, an
// entry for each image, then the images.
QByteArray IconFile(const QIcon& icon) {
    QList<QByteArray> images;
    QList<int> sizes;
    for (const QSize& size : icon.availableSizes()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        icon.pixmap(size).toImage().save(&buffer, "PNG");
        images.push_back(png);
        sizes.push_back(size.width());
    }
    QByteArray file;
    const auto put16 = [&file](quint16 value) {
        const quint16 little = qToLittleEndian(value);
        file.append(reinterpret_cast<const char*>(&little), 2);
    };
    const auto put32 = [&file](quint32 value) {
        const quint32 little = qToLittleEndian(value);
        file.append(reinterpret_cast<const char*>(&little), 4);
    };
    put16(0);  // reserved
    put16(1);  // an icon
    put16(static_cast<quint16>(images.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (qsizetype index = 0; index < images.size(); ++index) {
        const int size = sizes[index];
        file.append(static_cast<char>(size >= 256 ? 0 : size));  // 0 stands for 256
        file.append(static_cast<char>(size >= 256 ? 0 : size));
        file.append('\0');  // no palette
        file.append('\0');  // reserved
        put16(1);           // colour planes
        put16(32);          // bits a pixel
        put32(static_cast<quint32>(images[index].size()));
        put32(offset);
        offset += static_cast<quint32>(images[index].size());
    }
    for (const QByteArray& image : images) {
        file.append(image);
    }
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fputs("usage: katalog_make_icon OUT.ico|OUT.png ...\n", stderr);
        return 2;
    }
    for (int index = 1; index < argc; ++index) {
        const QString name = QString::fromLocal8Bit(argv[index]);
        if (name.endsWith(".ico")) {
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(IconFile(katalog::window::ApplicationIcon())) < 0) {
                std::fprintf(stderr, "katalog_make_icon: %s: %s\n", argv[index],
                             qPrintable(file.errorString()));
                return 1;
            }
            continue;
        }
        QImageWriter writer(name);
        if (!writer.write(katalog::window::ApplicationIconImage())) {
            std::fprintf(stderr, "katalog_make_icon: %s: %s\n", argv[index],
                         qPrintable(writer.errorString()));
            return 1;
        }
    }
    return 0;
}
