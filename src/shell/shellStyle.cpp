#include "shell/shellStyle.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOption>

#include <cmath>
#include <cstring>
#include <functional>

namespace
{

// Frames are kept while they weigh less than this together (a field of 125 x 22 weighs 3 KB).
constexpr qsizetype MemoBudget = 64 * 1024;
// Narrower than the 96 pixels of a line Qt paints on its threads.
constexpr int GrooveStrip = 64;

// What the base style reads to draw a line edit's frame or a gauge's groove, and where on the
// device it lands.
struct FrameKey {
    int element = 0; // a primitive, or a control as -1 - its value
    QPoint at;
    QSize size;
    quint64 state = 0;
    qint64 palette = 0;
    int lineWidth = 0;
    int midLineWidth = 0;
    int features = 0;
    int shape = 0;
    int direction = 0;

    friend bool operator==(const FrameKey &, const FrameKey &) = default;
};

size_t qHash(const FrameKey &Key, size_t Seed = 0)
{
    return qHashMulti(Seed, Key.element, Key.at.x(), Key.at.y(), Key.size.width(),
                      Key.size.height(), Key.state, Key.palette, Key.lineWidth, Key.midLineWidth,
                      Key.features, Key.shape, Key.direction);
}

// The picture Painter draws into and the whole-pixel offset of its coordinates there, when a
// kept frame can stand in for drawing it: a raster picture of one pixel a device pixel, only
// moved, and a painter state the frame does not take from its caller (no brush, no opacity,
// plain blending).
QImage *rasterTarget(QPainter *Painter, QPoint &Offset)
{
    QPaintEngine *engine = Painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return nullptr;
    QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    if ((image->format() != QImage::Format_RGB32 &&
         image->format() != QImage::Format_ARGB32_Premultiplied) ||
        image->devicePixelRatio() != 1.0)
        return nullptr;
    const QTransform &transform = Painter->deviceTransform();
    if (transform.type() > QTransform::TxTranslate ||
        transform.dx() != std::floor(transform.dx()) ||
        transform.dy() != std::floor(transform.dy()))
        return nullptr;
    // The painter's own clip would have to be followed too.
    if (Painter->opacity() != 1.0 ||
        Painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
        Painter->brush().style() != Qt::NoBrush || Painter->hasClipping())
        return nullptr;
    Offset = QPoint(int(transform.dx()), int(transform.dy()));
    return image;
}

// A frame's place on the device as the base style found it and left it: the pixels it was
// drawn on, a row at a time in runs of one colour, and the pixels it changed.
class KeptFrame
{
public:
    KeptFrame() = default;
    KeptFrame(const QImage &Before, const QImage &After)
    {
        const int width = Before.width();
        m_rowStart.reserve(Before.height() + 1);
        for (int y = 0; y < Before.height(); ++y) {
            m_rowStart.append(int(m_ground.size()));
            const auto *before = reinterpret_cast<const quint32 *>(Before.constScanLine(y));
            const auto *after = reinterpret_cast<const quint32 *>(After.constScanLine(y));
            for (int x = 0; x < width;) {
                int end = x + 1;
                while (end < width && before[end] == before[x])
                    ++end;
                m_ground.append({before[x], end - x});
                x = end;
            }
            for (int x = 0; x < width;) {
                if (after[x] == before[x]) {
                    ++x;
                    continue;
                }
                int end = x + 1;
                while (end < width && after[end] != before[end])
                    ++end;
                m_marks.append({y, x, end - x, int(m_pixels.size())});
                for (int i = x; i < end; ++i)
                    m_pixels.append(after[i]);
                x = end;
            }
        }
        m_rowStart.append(int(m_ground.size()));
    }

    qsizetype weight() const
    {
        return m_ground.size() * qsizetype(sizeof(Run)) + m_marks.size() * qsizetype(sizeof(Mark)) +
               m_pixels.size() * 4 + m_rowStart.size() * 4;
    }

    // Image holds the pixels the frame was drawn on everywhere in Region, Block's part of it.
    bool drawnOn(const QImage &Image, const QRect &Block, const QRegion &Region) const
    {
        for (const QRect &rect : Region) {
            const int from = rect.left() - Block.left();
            const int to = rect.right() + 1 - Block.left();
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                const auto *shown =
                    reinterpret_cast<const quint32 *>(Image.constScanLine(y)) + Block.left();
                const int row = y - Block.top();
                int x = 0;
                for (int r = m_rowStart[row]; r < m_rowStart[row + 1] && x < to; ++r) {
                    const Run &run = m_ground[r];
                    for (int i = qMax(x, from), end = qMin(x + run.length, to); i < end; ++i) {
                        if (shown[i] != run.colour)
                            return false;
                    }
                    x += run.length;
                }
            }
        }
        return true;
    }

    // Puts the frame's pixels on Image inside Region.
    void leaveOn(QImage &Image, const QRect &Block, const QRegion &Region) const
    {
        for (const Mark &mark : m_marks) {
            const int y = Block.top() + mark.y;
            for (const QRect &rect : Region) {
                if (y < rect.top() || y > rect.bottom())
                    continue;
                const int from = qMax(Block.left() + mark.x, rect.left());
                const int to = qMin(Block.left() + mark.x + mark.length, rect.right() + 1);
                if (from >= to)
                    continue;
                auto *line = reinterpret_cast<quint32 *>(Image.scanLine(y));
                std::memcpy(line + from,
                            m_pixels.constData() + mark.offset + (from - Block.left() - mark.x),
                            size_t(to - from) * 4);
            }
        }
    }

private:
    struct Run {
        quint32 colour;
        int length;
    };
    struct Mark {
        int y;
        int x;
        int length;
        int offset;
    };
    QList<Run> m_ground;
    QList<int> m_rowStart;
    QList<Mark> m_marks;
    QList<quint32> m_pixels;
};

} // namespace

struct ShellStyle::Memo {
    QHash<FrameKey, KeptFrame> frames;
    QList<FrameKey> order; // oldest first
    qsizetype bytes = 0;
    bool fusion = false;
    bool copying = true;
    int copied = 0;
    int drawn = 0;

    void keep(const FrameKey &Key, KeptFrame Frame)
    {
        if (const auto old = frames.constFind(Key); old != frames.cend()) {
            bytes -= old->weight();
            frames.erase(old);
            order.removeOne(Key);
        }
        const qsizetype weight = Frame.weight();
        if (weight > MemoBudget)
            return;
        while (!order.isEmpty() && bytes + weight > MemoBudget) {
            const auto oldest = frames.constFind(order.takeFirst());
            bytes -= oldest->weight();
            frames.erase(oldest);
        }
        frames.insert(Key, std::move(Frame));
        order.append(Key);
        bytes += weight;
    }

    // Draws the element Key names over Rect (the option's, in Painter's coordinates) with
    // Draw, or puts back what Draw left there before.
    void draw(FrameKey Key, const QRect &Rect, QPainter *Painter, const std::function<void()> &Draw)
    {
        QPoint offset;
        QImage *image = fusion && copying ? rasterTarget(Painter, offset) : nullptr;
        const QRect block = Rect.translated(offset);
        // The widget's own paint region on the device: the element draws nowhere else, and
        // whatever it would leave outside its rectangle is then clipped away.
        const QRegion region = image ? Painter->paintEngine()->systemClip() : QRegion();
        if (!image || block.isEmpty() || !image->rect().contains(block) || region.isEmpty() ||
            !(region - block).isEmpty()) {
            Draw();
            return;
        }
        Key.at = block.topLeft();
        Key.size = block.size();
        // What the element leaves on a pixel depends on that pixel alone: where the pixels
        // under it are those it was drawn on, it leaves what it left then.
        const auto kept = frames.constFind(Key);
        if (kept != frames.cend() && kept->drawnOn(*image, block, region)) {
            kept->leaveOn(*image, block, region);
            ++copied;
            return;
        }
        // Kept only when drawn whole.
        const bool whole = region == QRegion(block);
        const QImage before = whole ? image->copy(block) : QImage();
        Draw();
        ++drawn;
        if (whole)
            keep(Key, KeptFrame(before, image->copy(block)));
    }
};

ShellStyle::ShellStyle() : m_memo(std::make_unique<Memo>())
{
    // Only Fusion's frame and groove are known to be drawn from their option alone.
    m_memo->fusion = baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

ShellStyle::~ShellStyle() = default;

int ShellStyle::copied() const
{
    return m_memo->copied;
}

int ShellStyle::drawn() const
{
    return m_memo->drawn;
}

void ShellStyle::setCopying(bool On)
{
    m_memo->copying = On;
}

void ShellStyle::drawPrimitive(PrimitiveElement Element, const QStyleOption *Option,
                               QPainter *Painter, const QWidget *Widget) const
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(Option);
    const auto draw = [&] { QProxyStyle::drawPrimitive(Element, Option, Painter, Widget); };
    if (Element != PE_FrameLineEdit || !frame) {
        draw();
        return;
    }
    FrameKey key;
    key.element = int(Element);
    key.state = quint64(frame->state);
    key.palette = frame->palette.cacheKey();
    key.lineWidth = frame->lineWidth;
    key.midLineWidth = frame->midLineWidth;
    key.features = int(frame->features);
    key.shape = int(frame->frameShape);
    key.direction = int(frame->direction);
    m_memo->draw(key, frame->rect, Painter, draw);
}

void ShellStyle::drawControl(ControlElement Element, const QStyleOption *Option, QPainter *Painter,
                             const QWidget *Widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(Option);
    if (Element != CE_ProgressBarGroove || !bar) {
        QProxyStyle::drawControl(Element, Option, Painter, Widget);
        return;
    }
    // Fusion's groove has antialiased lines as long as the gauge. Qt hands a line of 96 pixels
    // or more out to its painting threads in pieces and waits for them, which on a busy machine
    // takes longer than the line: drawn a strip at a time, each piece stays on this thread and
    // lands on the same pixels.
    const auto draw = [&] {
        if (!m_memo->fusion || !m_memo->copying) {
            QProxyStyle::drawControl(Element, Option, Painter, Widget);
            return;
        }
        const QRect &rect = bar->rect;
        for (int x = rect.left(); x <= rect.right(); x += GrooveStrip) {
            Painter->save();
            Painter->setClipRect(QRect(x, rect.top() - 2, GrooveStrip, rect.height() + 4),
                                 Qt::IntersectClip);
            QProxyStyle::drawControl(Element, Option, Painter, Widget);
            Painter->restore();
        }
    };
    FrameKey key;
    key.element = -1 - int(Element);
    key.state = quint64(bar->state);
    key.palette = bar->palette.cacheKey();
    key.direction = int(bar->direction);
    m_memo->draw(key, bar->rect, Painter, draw);
}

void InstallShellStyle()
{
    QApplication::setStyle(new ShellStyle);
}
