"""The type stubs as a user's type checker reads them: a script written against the module's
documented calls passes mypy, and one that misuses them does not."""
import os
import pathlib
import shutil
import subprocess
import textwrap

import pytest

import tenace

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"

TYPED_USE = textwrap.dedent("""
    import tenace
    deal = tenace.Deal("N:AKQ2.K52.A42.AJ3 JT9.QJ4.KQ8.KT94 8765.A93.J765.Q2 43.T876.T93.8765")
    table: tenace.Table = tenace.solve_table(deal, timeout=10.0)
    tricks: int = table["N", "NT"]
    par: tenace.Par = tenace.par(table, 1)
    score: int = tenace.score("4S", "N", 10, "NS")
    made: bool = tenace.makes(deal, "3NT", "S")
    cells = tenace.solve_table(deal, strains=["S"], declarers="N")
    game = tenace.Game(deal, "H", "N")
    trumps: tenace.StrainName = game.trumps
    for board in tenace.read_boards("a.pbn"):
        if board.deal is not None:
            print(board.board, par.contracts, cells)
""")

MISUSE = textwrap.dedent("""
    import tenace
    table = tenace.solve_table("N:...", timeout="soon")
    name: str = tenace.score("4S", "N", 10)  # line 4
""")


def mypy(path, tmp_path):
    config = tmp_path / "mypy.ini"
    config.write_text("[mypy]\nignore_missing_imports = True\n")
    package = pathlib.Path(tenace.__file__).parent.parent
    environment = dict(os.environ, MYPYPATH=str(package))
    return subprocess.run(["mypy", "--no-incremental", "--config-file", str(config), str(path)],
                          capture_output=True, text=True, env=environment, cwd=tmp_path)


@pytest.mark.skipif(shutil.which("mypy") is None, reason="mypy is not installed (Debian: mypy)")
def test_the_stubs_type_a_users_script_and_refuse_its_misuse(tmp_path):
    good = tmp_path / "good.py"
    good.write_text(TYPED_USE)
    checked = mypy(good, tmp_path)
    assert checked.returncode == 0, checked.stdout
    for example in sorted(EXAMPLES.glob("*.py")):
        checked = mypy(example, tmp_path)
        assert checked.returncode == 0, checked.stdout
    bad = tmp_path / "bad.py"
    bad.write_text(MISUSE)
    checked = mypy(bad, tmp_path)
    assert checked.returncode == 1
    assert 'bad.py:3: error: No overload variant of "solve_table" matches argument types "str", "str"' in checked.stdout
    assert 'bad.py:4: error: Incompatible types in assignment (expression has type "int", variable has type "str")' in checked.stdout
