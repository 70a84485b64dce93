// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: decodes the window icon's PNG images once, at build time, into the pixels the
// program hands to its window icon, so the program decodes no image at start.
//   iconpixels OUT.cpp PNG...

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fputs("usage: iconpixels OUT.cpp PNG...\n", stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    QString out =
        "// Generated at build time by iconpixels from the window icon's PNG images.\n"
        "#include \"ui/iconpixels.h\"\n\nnamespace ui {\n\nnamespace {\n\n";
    QString table = "const IconPixels ICON_PIXELS[] = {\n";
    for (int i = 2; i < argc; ++i) {
        QImage image(QString::fromLocal8Bit(argv[i]));
        if (image.isNull()) {
            std::fprintf(stderr, "iconpixels: %s: not a readable image\n", argv[i]);
            return 1;
        }
        // The format QPixmap keeps an image with alpha in: taken over without conversion.
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        const QString name = QString("PIXELS_%1").arg(i - 2);
        out += QString("const std::uint32_t %1[] = {").arg(name);
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if ((y * image.width() + x) % 8 == 0) out += "\n   ";
                out += QString(" 0x%1,").arg(line[x], 8, 16, QChar('0'));
            }
        }
        out += "\n};\n\n";
        table += QString("    {%1, %2, %3},\n").arg(image.width()).arg(image.height()).arg(name);
    }
    out += "}  // namespace\n\n" + table + "};\n\nconst std::size_t ICON_PIXELS_COUNT = " + QString::number(argc - 2) +
           ";\n\n}  // namespace ui\n";
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out.toUtf8()) < 0) {
        std::fprintf(stderr, "iconpixels: %s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
