"""The host-call fault sweep: runs a catalog once cleanly, learns its host
calls from the trace, then fails every call position in turn (and, where the
call gives a string or an object, makes it succeed with null instead), has
the user stop the run while each call is served, and holds every run to the
properties of sweep_oracle. The POSIX sweep
(tests/sweep/host_call_sweep.py) and the one under Wine (tests/wine/sweep-wine)
both run it, each with runs of its own build."""
from quillfen_testing.host_operations import NAME, NULLABLE
from quillfen_testing.sweep_oracle import (E_FAIL, E_POINTER, MESSAGES, MISMATCH, PRINT_STEPS, STOPPED,
                                           STOPPED_BEFORE_KEYWORDS, STOPPED_IN_KEYWORDS, Check, check_sound,
                                           keyword_lists, list_problems, message_of, operation, steps_of_calls,
                                           stdout_with_one_cut)
from quillfen_testing.sweep_runs import check_convergence

FAILURE = 0x80010108  # the host went away: the commonest real failure of a call
# A host may cancel a call itself; its ERROR_CANCELLED is a failure of the
# step like any other, not the user's stop, and takes every fifth position.
HOSTS_OWN_CANCEL = 0x800704C7


def failure_at(index):
    return HOSTS_OWN_CANCEL if index % 5 == 2 else FAILURE

# A null from these is the host's answer, not a failure: no top-level parent,
# an empty name, no items, an empty list. The run goes on with that answer.
ANSWERS = {NAME.kSetParent, NAME.kSetName, NAME.kSetMediaItems, NAME.kKeywordsGet}
NULL_FAILURES = {  # operation -> (HRESULT, step whose message is printed)
    NAME.kCreateInstance: (E_POINTER, "open_application"),
    NAME.kApplicationActiveCatalog: (E_FAIL, "open_catalog"),
    NAME.kCatalogMediaSets: (E_POINTER, "load"),
    NAME.kSetsItem: (E_POINTER, "load"),
    NAME.kItemsItem: (E_POINTER, "add_keywords"),
    NAME.kItemAnnotations: (E_POINTER, "add_keywords"),
}


def positions(clean):
    """(operation, nth, step, call) for every host call of the clean run,
    the creation of the application object first."""
    counts = {}
    result = [(NAME.kCreateInstance, 1, "open_application", NAME.kCreateInstance)]
    for call, step in zip(clean.calls, steps_of_calls(clean)):
        name = operation(call)
        counts[name] = counts.get(name, 0) + 1
        result.append((name, counts[name], step, call))
    return result


def expect_outcome(check, runs, clean, result, hresult, step):
    """The exit value and message that the failing step prescribes."""
    message = message_of(result)
    if step in PRINT_STEPS:
        check.require(result.exit_value == clean.exit_value and message == message_of(clean),
                      "the run ended unlike the clean run: exit %s, message %r" % (result.exit_value, message))
        return
    wanted = MESSAGES.get(step)
    check.require(result.exit_value == runs.exit_of(hresult),
                  "exit value %s, expected %s for 0x%08X" % (result.exit_value, runs.exit_of(hresult), hresult))
    check.require(message == wanted, "message %r, expected %r" % (message, wanted))


# How the user stops a run at each position: Ctrl+C at every one; at every
# seventh, Ctrl+Break (SIGTERM on POSIX) and a second Ctrl+C before the first
# has been answered as well.
STOP_REQUESTS = ("ctrl-c", "ctrl-break", "ctrl-c twice")


def stop_requests(index, allowed):
    return [request for request in (["ctrl-c"] + (["ctrl-break", "ctrl-c twice"] if index % 7 == 3 else []))
            if request in allowed]


def check_stopped(check, runs, clean, result, request, step, last_call, original_lists, clean_lists):
    """A run the user stopped while a call was served: that call finished, no
    other was made, every reference went back, and one line says how far it
    got. A second request ends the process at once, before anything is saved
    in process. Either way a clean run afterwards finishes the work."""
    final_lists = keyword_lists(result.catalog())
    message = message_of(result)
    check.require(clean.stdout.startswith(result.stdout), "standard output is not what the clean run wrote up to "
                                                          "the stop:\n" + result.stdout)
    check.add(list_problems(original_lists, clean_lists, final_lists))
    if request == "ctrl-c twice":
        check.require(result.exit_value == runs.exit_of(STOPPED) and message is None,
                      "a second stop did not end the run at once: exit %s, message %r" % (result.exit_value, message))
    elif last_call:
        # Nothing was left to refuse: the run ends as the clean run does.
        check.require(result.exit_value == clean.exit_value and message == message_of(clean),
                      "stopped at its last call, the run ended with %s, %r" % (result.exit_value, message))
    else:
        check.require(result.exit_value == runs.exit_of(STOPPED),
                      "exit value %s, expected %s for a stop" % (result.exit_value, runs.exit_of(STOPPED)))
        # The listing shows every set of the tree, unless it stops at a set
        # the host left out of its list.
        listed = sum(1 for line in clean.stdout.splitlines() if line.startswith("Media Set Index: "))
        if step == "add_keywords":
            got = STOPPED_IN_KEYWORDS.fullmatch(message or "")
            check.require(got and int(got.group(2)) >= max(listed, 1) and int(got.group(1)) < int(got.group(2)),
                          "message %r, expected how many of the %d or more sets have their keywords" %
                          (message, listed))
        else:
            check.require(message == STOPPED_BEFORE_KEYWORDS, "message %r, expected %r" %
                          (message, STOPPED_BEFORE_KEYWORDS))
            check.require(final_lists == original_lists, "a run stopped before the keyword pass wrote keywords")
    check_convergence(check, runs, clean, result)


def sweep_catalog(runs, name, nullable=NULLABLE, stops=STOP_REQUESTS):
    """Every position of the catalog's calls failed in turn, and stopped;
    `nullable` holds the operations that are also made to give null, `stops`
    the ways of stopping a run that the platform can act out."""
    original_lists = keyword_lists(runs.original)
    clean = runs.run(runs.original)
    problems = []
    setup = Check("%s, clean run" % name)
    # A host that cannot be reached answers no call, which leaves nothing to sweep: that is a failure.
    if not check_sound(setup, clean) or not setup.require(
            clean.calls, "no host call to sweep: exit 0x%X, %r" % (clean.exit_value or 0, clean.stderr.strip())):
        return setup.problems, 0
    clean_lists = keyword_lists(clean.catalog())
    count = 0
    every = positions(clean)
    for index, (op, nth, step, call) in enumerate(every):
        for request in stop_requests(index, stops):
            count += 1
            check = Check("%s, call %d of %s (%s), stop with %s" % (name, nth, op, call, request))
            result = runs.run(runs.original, [{"call": op, "nth": nth, "stop": request}])
            twice = request == "ctrl-c twice"
            if check_sound(check, result, expect_released=not twice, client_ended_at_once=twice):
                check_stopped(check, runs, clean, result, request, step, index == len(every) - 1, original_lists,
                              clean_lists)
            problems += check.problems
    for index, (op, nth, step, call) in enumerate(every):
        hresult = failure_at(index)
        for kind in ["hr"] + (["null"] if op in nullable else []):
            count += 1
            fault = {"call": op, "nth": nth, kind: "0x%08X" % hresult if kind == "hr" else True}
            check = Check("%s, call %d of %s (%s), %s" % (name, nth, op, call, fault[kind] if kind == "hr" else kind))
            result = runs.run(runs.original, [fault])
            if not check_sound(check, result):
                pass
            elif kind == "null" and op in ANSWERS:
                if op == NAME.kSetParent:
                    # A set the host calls top-level changes the hierarchy, and so the end.
                    message = message_of(result)
                    check.require(message in (None,) + tuple(MESSAGES.values()), "message %r" % message)
                else:
                    expect_outcome(check, runs, clean, result, 0, "print_tree")
                spared = set()
                if op == NAME.kKeywordsGet:
                    # The host said this item's list is empty; it gets the keyword alone.
                    item = call.split(" ", 1)[0].split(":", 1)[1]
                    spared = {i for i, entry in enumerate(runs.original.get("items", []))
                              if str(entry.get("id")) == item}
                for position, (before, got) in enumerate(zip(original_lists, keyword_lists(result.catalog()))):
                    check.require(position in spared or got.startswith(before),
                                  "item %d: keyword list %r lost %r" % (position + 1, got, before))
            else:
                if kind == "hr":
                    expect_outcome(check, runs, clean, result, hresult, step)
                    check.require(stdout_with_one_cut(clean.stdout, result.stdout)
                                  if step in PRINT_STEPS else clean.stdout.startswith(result.stdout),
                                  "standard output is not what the clean run wrote up to the failure:\n" +
                                  result.stdout)
                elif op in NULL_FAILURES:
                    hresult, failing = NULL_FAILURES[op]
                    expect_outcome(check, runs, clean, result, hresult, failing)
                elif step == "open_catalog":
                    expect_outcome(check, runs, clean, result, E_FAIL, "open_catalog")
                elif step == "check":
                    check.require(result.exit_value == runs.exit_of(E_FAIL) and message_of(result) == MISMATCH,
                                  "a null path passed the active-catalog check")
                else:
                    expect_outcome(check, runs, clean, result, 0, step)
                check.add(list_problems(original_lists, clean_lists, keyword_lists(result.catalog())))
                check_convergence(check, runs, clean, result)
            problems += check.problems
    return problems, count

