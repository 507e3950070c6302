"""tenace.deal: random deals from a seed under a condition, fixed cards and a predicate."""
import pytest

import tenace


def points(hand):
    return sum({"A": 4, "K": 3, "Q": 2, "J": 1}.get(c, 0) for c in hand)


def test_deals_follow_the_condition_fixed_cards_and_predicate():
    kwargs = dict(seed=5, condition="hcp(north) >= 15 && hcp(north) <= 17",
                  fixed={"S": "AKQJT98765432..."},
                  predicate=lambda deal: "A" in deal.hand("E").split(".")[1])
    deals = list(tenace.deal(40, **kwargs))
    assert len(deals) == 40
    assert deals == list(tenace.deal(40, **kwargs))
    assert len(set(deals)) == 40
    for deal in deals:
        assert isinstance(deal, tenace.Deal)
        assert 15 <= points(deal.hand("N")) <= 17
        assert deal.hand("S") == "AKQJT98765432..."
        assert "A" in deal.hand("E").split(".")[1]


def test_without_a_count_the_generator_goes_on():
    generator = tenace.deal(seed=1)
    first = [next(generator) for _ in range(3)]
    assert first == list(tenace.deal(3, seed=1))
    assert first != list(tenace.deal(3, seed=2))


@pytest.mark.parametrize("kwargs, error, message", [
    (dict(condition="hcp(nort) > 3"), ValueError, "bad condition: column 5: expected a seat"),
    (dict(fixed={"N": "A...", "S": "A..."}), ValueError,
     "bad fixed cards: the SA is fixed for two seats"),
    (dict(fixed={"X": "A..."}), ValueError, "names no seat"),
    (dict(fixed={"N": "A...", "n": "K..."}), ValueError, "bad fixed cards: n named twice"),
    (dict(condition="hcp(north) > 37", max_tries=1000), tenace.NoDealFound,
     "no deal satisfied the condition in 1000 tries"),
    (dict(predicate=lambda deal: False, max_tries=100), tenace.NoDealFound,
     "no deal satisfied the predicate in 100 tries"),
])
def test_refusals(kwargs, error, message):
    with pytest.raises(error, match=message):
        next(tenace.deal(seed=3, **kwargs))
