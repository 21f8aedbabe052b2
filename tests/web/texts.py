"""What the screens say, as the browser black box reads it: the feedback
lines, the ended page's line, and the equations of the questions with their
products, worked out exactly."""

import decimal
import re
import sys

from browsers import Failure

RIGHT = "أحسنت إجابة صحيحة "
WRONG = "أخطأت الاجابة الصحيحة هي  "
ENDED = "انتهى التدريب."


def check(condition, what):
    if not condition:
        raise Failure(what)


def report(title, lines, faults):
    """A stage's lines after its runs, each fault on a line of its own: the
    status it ends with."""
    for fault in faults:
        print("%s: %s" % (title, fault), file=sys.stderr)
    if lines:
        print("%s: %s" % (title, "; ".join(lines)), file=sys.stderr if faults else sys.stdout)
    return 1 if faults else 0


def product_text(a, b):
    value = decimal.Decimal(a) * decimal.Decimal(b)
    return format(value.normalize(), "f")


def equation(text):
    """The last equation of a text: the question where a premise comes first."""
    found = re.findall(r"([0-9.]+)×([0-9.]+)=([0-9.]*)", text)
    check(found, "no equation in %r" % text)
    return found[-1]
