"""Pictures of the customers row, the tutorial, the shop and the character
windows, drawn with the shapes of make_art.py and items.py's pen (same
bytes on every run); the characters' faces are faces.py's. make_art.py's
main calls main() once it has drawn its own.

    python3 tools/art/make_art.py            # writes content/art/*.png
"""
import make_art as A
import faces
import items

INK = (70, 50, 35)
PAPER = (252, 245, 226)


def hand():
    """A pointing hand whose fingertip is the picture's centre, the palm to the lower right."""
    skin, cuff = (255, 224, 196), (60, 120, 220)
    outline = (120, 80, 60)
    finger = A.bar(0.02, 0.02, 0.42, -0.38, 0.26) | A.circle(0.02, 0.02, 0.13)
    palm = A.rrect(0.58, -0.58, 0.62, 0.62, 0.22)
    thumb = A.bar(0.32, -0.36, 0.18, -0.62, 0.2)
    sleeve = A.bar(0.8, -0.8, 0.98, -0.98, 0.5)
    body = finger | palm | thumb
    layers = [(A.bar(0.02, 0.02, 0.42, -0.38, 0.36) | A.circle(0.02, 0.02, 0.18) | A.rrect(0.58, -0.58, 0.72, 0.72, 0.26)
               | A.bar(0.32, -0.36, 0.18, -0.62, 0.3), outline, 1),
              (body, skin, 1), (sleeve, cuff, 1),
              (A.ring(0.02, 0.02, 0.3, 0.05), A.WHITE, 0.7)]
    A.save("tutorial_hand", 130, 130, layers)


def pixel_rrect(w, h, inset, radius):
    """A rounded rectangle `inset` pixels inside a w x h picture, corners of `radius` pixels."""
    hw, hh, r = w / 2 - inset, h / 2 - inset, radius
    def fn(x, y):
        px, py = abs(x * w / 2), abs(y * h / 2)
        if px > hw or py > hh:
            return False
        dx, dy = px - (hw - r), py - (hh - r)
        return dx <= 0 or dy <= 0 or dx * dx + dy * dy <= r * r
    return A.Shape(fn)


def panel(name, w, h, fill, border, radius, thickness):
    """A rounded panel with a border, in pixels."""
    A.save(name, w, h, [(pixel_rrect(w, h, 0.5, radius), border, 1),
                        (pixel_rrect(w, h, 0.5 + thickness, max(0, radius - thickness)), fill, 1)])


def order_slip():
    """The mark beside a character's order count: an order slip on a clipboard."""
    ss = 4
    p = items.Pen(84 * ss, 84 * ss, 42 * ss)
    p.rrect(0, -0.04, 1.36, 1.76, 0.14, (176, 120, 60))
    p.rrect(0, -0.1, 1.1, 1.46, 0.06, items.PAPER)
    for k in range(3):
        y = 0.34 - k * 0.36
        p.line([(-0.1, y), (0.38, y)], 0.1, (120, 120, 140))
        p.line([(-0.42, y + 0.02), (-0.32, y - 0.08), (-0.18, y + 0.1)], 0.09, (46, 160, 80))
    p.rrect(0, 0.78, 0.6, 0.3, 0.08, items.GOLD)
    p.circle(0, 0.86, 0.07, items.darker(items.GOLD, 0.5), flat=True)
    img = faces.outlined(p.img, 2 * ss + 1, (60, 40, 30))
    return faces.save("icon_orders", img, 84, 84)


def pictures():
    made = []
    panel("tutorial_frame", 600, 150, PAPER, (176, 132, 70), 28, 5)
    panel("customer_order", 120, 120, (255, 252, 244), (214, 190, 150), 22, 5)
    panel("shop_row", 410, 62, (64, 72, 106), (110, 122, 170), 16, 3)
    panel("character_slot", 125, 160, (58, 64, 96), (120, 130, 180), 18, 4)
    made += ["tutorial_frame", "customer_order", "shop_row", "character_slot"]
    hand()
    made.append("tutorial_hand")
    A.save("sparkle", 100, 100, [(A.star(0, 0, 4, 0.98, 0.2), (255, 246, 200), 0.9),
                                 (A.star(0, 0, 4, 0.6, 0.12, 0.785), (255, 255, 255), 0.8),
                                 (A.circle(0, 0, 0.18), A.WHITE, 1)])
    made.append("sparkle")
    grey = (110, 116, 140)
    A.save("character_unknown", 120, 120, [(A.circle(0, 0, 0.98), (44, 48, 70), 1),
                                           (A.circle(0, 0.22, 0.36), grey, 1),
                                           (A.rrect(0, -0.62, 1.2, 0.7, 0.34), grey, 1)])
    made.append("character_unknown")
    A.save("icon_characters", 84, 84, [(A.circle(-0.3, 0.25, 0.28), (246, 196, 40), 1),
                                       (A.rrect(-0.3, -0.45, 0.85, 0.6, 0.28), (246, 196, 40), 1),
                                       (A.circle(0.35, 0.3, 0.3), A.WHITE, 1),
                                       (A.rrect(0.35, -0.42, 0.9, 0.64, 0.3), A.WHITE, 1)])
    made.append("icon_characters")
    made.append(order_slip())
    return made


def main():
    made = pictures()
    print("%d customer pictures in %s" % (len(made), A.ART))
    return made
